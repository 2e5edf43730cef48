// The loop never spins: it polls the Wayland socket and the signal pipe with the idle
// handler's timeout, or lets Qt wait while a dialog is the main window. What the saver
// drew is committed before every wait.
#include "platform/wayland/WaylandApplication.h"

#include <poll.h>

#include <cerrno>

#include "platform/posix/SignalPipe.h"

namespace morravix::wayland {

using posix::SignalPipe;

// Registers this object for both kinds of notification; the destructor takes both back, so
// waylandSystem_ is not left pointing to a destroyed application.
WaylandApplication::WaylandApplication(WaylandSystem& system, WaylandDisplay& display, qt::QtUi& qt)
    : QtHostedApplication(system, qt), waylandSystem_(system), display_(display) {
    waylandSystem_.setListener(this);
    waylandSystem_.setRunningListener(this);
}

WaylandApplication::~WaylandApplication() {
    destroyForms();
    waylandSystem_.setListener(nullptr);
    waylandSystem_.setRunningListener(nullptr);
}

// saver_ is set before create() runs, so a notification arriving meanwhile already finds the form.
qt::HostedSaverForm& WaylandApplication::openSaverForm(SaverFormEvents& events) {
    saver_ = std::make_unique<WaylandSaverForm>(*this, display_, waylandSystem_, events);
    saver_->create();
    return *saver_;
}

void WaylandApplication::connectionLost() {
    compositorLost_ = true;
    terminate();
}

// True means something happened, events handled or the connection lost; false means there is
// nothing to do and the caller may wait. Events already queued come first, and the socket is read
// only when there were none.
bool WaylandApplication::dispatchConnection() {
    if (saver_) saver_->commitDamage();
    wl_display* display = display_.display();
    int handled = wl_display_dispatch_pending(display);
    if (handled == 0) {
        if (socketWorthReading() && !display_.readWithoutWaiting()) handled = -1;
        if (handled == 0) handled = wl_display_dispatch_pending(display);
    }
    if (handled < 0) {
        connectionLost();
        return true;
    }
    if (handled > 0) {
        setSocketReadable(true);
        return true;
    }
    return false;
}

void WaylandApplication::waitOnConnection(std::optional<std::uint32_t> timeoutMs) {
    if (saver_) saver_->commitDamage();
    wl_display* display = display_.display();
    // After a successful prepare_read, exactly one read_events or cancel_read must follow; each
    // path below makes sure of that.
    if (wl_display_prepare_read(display) != 0) return; // events wait already
    // EAGAIN only means the socket takes no more for now; the rest stays queued for a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        connectionLost();
        return;
    }
    pollfd waits[2]{{display_.fd(), POLLIN, 0}, {SignalPipe::readFd(), POLLIN, 0}};
    // Without a signal pipe only the first entry is polled.
    const nfds_t count = SignalPipe::readFd() >= 0 ? 2 : 1;
    const int ready = ::poll(waits, count, pollTimeout(timeoutMs));
    // A hang-up or error also leads to the read, which then reports the lost connection.
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (wl_display_read_events(display) < 0) connectionLost();
        setSocketReadable(true);
    } else {
        // Reached on a timeout, an interrupted poll or a signal pipe wake-up: the announced read
        // is withdrawn.
        wl_display_cancel_read(display);
        setSocketReadable(false);
    }
}

void WaylandApplication::screenSaverRunningChanged(bool running) {
    if (saver_) saver_->setIdleInhibited(running);
}

} // namespace morravix::wayland
