// The loop never spins: it polls the Wayland socket and the signal pipe with the idle
// handler's timeout, or lets Qt wait while a dialog is the main window. What the saver
// drew is committed before every wait.
#include "platform/wayland/WaylandApplication.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/x11/SignalPipe.h"

namespace morravix::wayland {

using x11::SignalPipe;

WaylandApplication::WaylandApplication(WaylandSystem& system, WaylandDisplay& display, x11::QtUi& qt)
    : Application(system), waylandSystem_(system), display_(display),
      dialogs_(*this, qt, [this] { modalStarts(); }, [this] { modalEnds(); }) {
    SignalPipe::install();
    waylandSystem_.setListener(this);
}

WaylandApplication::~WaylandApplication() {
    destroyForms();
    waylandSystem_.setListener(nullptr);
}

SaverForm& WaylandApplication::createSaverForm(SaverFormEvents& events) {
    saver_ = std::make_unique<WaylandSaverForm>(*this, display_, waylandSystem_, events);
    saver_->create();
    return *saver_;
}

bool WaylandApplication::stopRequested() {
    if (SignalPipe::takeSignal()) terminate();
    return terminated();
}

DialogForm& WaylandApplication::createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) {
    return dialogs_.createDialogForm(layout, events, owner);
}

void WaylandApplication::runModalBox(const DialogLayout& layout) { dialogs_.runModalBox(layout); }

std::optional<std::string> WaylandApplication::runOpenFileDialog(const FileDialogRequest& request) {
    return dialogs_.runOpenFileDialog(request);
}

bool WaylandApplication::hasMainForm() const { return saver_ != nullptr || dialogs_.hasDialog(); }

void WaylandApplication::showMainForm() {
    if (saver_) saver_->show();
    dialogs_.showDialog();
}

void WaylandApplication::connectionLost() {
    compositorLost_ = true;
    terminate();
}

bool WaylandApplication::processOneMessage() {
    if (SignalPipe::takeSignal()) {
        // Ends like a closed window: the loop stops and the forms' destruction restores state.
        terminate();
        return true;
    }
    if (saver_) saver_->commitDamage();
    wl_display* display = display_.display();
    int handled = wl_display_dispatch_pending(display);
    if (handled == 0) {
        // The socket is read only when the last wait saw data: a read that finds nothing
        // costs system calls on every pass of the loop.
        if (socketMayHaveData_) {
            if (!display_.readWithoutWaiting()) handled = -1;
            socketMayHaveData_ = false;
        } else {
            socketMayHaveData_ = true; // a loop that never waits still reads every other pass
        }
        if (handled == 0) handled = wl_display_dispatch_pending(display);
    }
    if (handled < 0) {
        connectionLost();
        return true;
    }
    if (handled > 0) {
        socketMayHaveData_ = true;
        return true;
    }
    return dialogs_.processEvents();
}

void WaylandApplication::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    if (dialogs_.waitForEvents(timeoutMs)) return;
    if (saver_) saver_->commitDamage();
    wl_display* display = display_.display();
    if (wl_display_prepare_read(display) != 0) return; // events wait already
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        connectionLost();
        return;
    }
    pollfd waits[2]{{display_.fd(), POLLIN, 0}, {SignalPipe::readFd(), POLLIN, 0}};
    const nfds_t count = SignalPipe::readFd() >= 0 ? 2 : 1;
    const int timeout = timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, 0x7FFFFFFF)) : -1;
    const int ready = ::poll(waits, count, timeout);
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (wl_display_read_events(display) < 0) connectionLost();
        socketMayHaveData_ = true;
    } else {
        wl_display_cancel_read(display);
        socketMayHaveData_ = false;
    }
}

void WaylandApplication::destroyForms() {
    // The forms themselves live as long as we do: the program's classes may still hold them.
    if (saver_) saver_->destroy();
    dialogs_.hideDialog();
}

void WaylandApplication::cursorCountChanged(std::int32_t count) {
    if (saver_) saver_->setCursorHidden(count < 0);
}

void WaylandApplication::modalStarts() {
    dialogs_.start();
    if (saver_) saver_->releaseInput();
}

void WaylandApplication::modalEnds() {
    if (saver_) saver_->regainInput();
}

void WaylandApplication::screenSaverRunningChanged(bool running) {
    if (saver_) saver_->setIdleInhibited(running);
}

} // namespace morravix::wayland
