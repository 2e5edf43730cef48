// The loop never spins: it polls the X connection and the signal pipe with the idle
// handler's timeout, or lets Qt wait while a dialog is the main window. The saver's puts ask
// for nothing back, so while it runs the X connection stays quiet unless input comes, and a
// tick costs one wake-up; the connection is read only when the wait saw it readable.
#include "platform/x11/X11Application.h"

#include <poll.h>

#include "runtime/Paths.h"
#include "platform/x11/SignalPipe.h"

namespace morravix::x11 {

X11Application::X11Application(X11System& system, X11Display* connection, QtUi& qt)
    : Application(system), x11System_(system), connection_(connection),
      dialogs_(*this, qt, [this] { modalStarts(); }, [this] { modalEnds(); }) {
    SignalPipe::install();
    x11System_.setListener(this);
    if (connection_ != nullptr) {
        // Never mapped: it owns nothing on X11 but stands for the hidden application window.
        applicationWindow_ = XCreateSimpleWindow(connection_->display(), connection_->root(), 0, 0, 1, 1, 0, 0, 0);
    }
}

X11Application::~X11Application() {
    destroyForms();
    x11System_.setListener(nullptr);
    if (connection_ != nullptr && applicationWindow_ != 0) {
        XDestroyWindow(connection_->display(), applicationWindow_);
        XSync(connection_->display(), False);
    }
}

void X11Application::showWindow(NativeHandle window, bool show) {
    if (connection_ == nullptr) return;
    const auto id = static_cast<Window>(window);
    connection_->failedSinceLastCheck();
    if (show) {
        XMapWindow(connection_->display(), id);
    } else {
        XUnmapWindow(connection_->display(), id);
    }
    connection_->failedSinceLastCheck(); // a handle that names no window changes nothing
}

Rect X11Application::windowRect(NativeHandle window) {
    if (connection_ == nullptr) return {};
    Display* display = connection_->display();
    const auto id = static_cast<Window>(window);
    connection_->failedSinceLastCheck();
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, id, &attributes) == 0 ||
        XTranslateCoordinates(display, id, connection_->root(), 0, 0, &x, &y, &child) == 0 ||
        connection_->failedSinceLastCheck()) {
        return {};
    }
    // The outer rectangle takes the border in.
    const int border = attributes.border_width;
    return {x - border, y - border, x + attributes.width + border, y + attributes.height + border};
}

bool X11Application::stopRequested() {
    if (SignalPipe::takeSignal()) terminate();
    return terminated();
}

bool X11Application::windowExists(NativeHandle window) {
    if (connection_ == nullptr || window == 0) return false;
    connection_->failedSinceLastCheck();
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(connection_->display(), static_cast<Window>(window), &attributes) != 0;
    return !connection_->failedSinceLastCheck() && found;
}

SaverForm& X11Application::createSaverForm(SaverFormEvents& events) {
    SignalPipe::deferToLoop();
    // Without a display no saver can run; main() never gets here then.
    saver_ = std::make_unique<X11SaverForm>(*this, *connection_, events);
    saver_->create(applicationWindow_);
    return *saver_;
}

DialogForm& X11Application::createDialogForm(const DialogLayout& layout, DialogEvents& events,
                                             NativeHandle owner) {
    return dialogs_.createDialogForm(layout, events, owner);
}

void X11Application::runModalBox(const DialogLayout& layout) { dialogs_.runModalBox(layout); }

std::optional<std::string> X11Application::runOpenFileDialog(const FileDialogRequest& request) {
    return dialogs_.runOpenFileDialog(request);
}

bool X11Application::hasMainForm() const { return saver_ != nullptr || dialogs_.hasDialog(); }

void X11Application::showMainForm() {
    if (saver_) saver_->show();
    dialogs_.showDialog();
}

bool X11Application::processOneMessage() {
    if (SignalPipe::takeSignal()) {
        // Ends like a closed window: the loop stops and the forms' destruction restores state.
        terminate();
        return true;
    }
    if (connection_ != nullptr) {
        // The socket is read once after a wait that saw it readable: a read that finds
        // nothing costs a system call on every pass of the loop.
        Display* display = connection_->display();
        if (XEventsQueued(display, QueuedAlready) == 0) {
            if (socketMayHaveData_) {
                XEventsQueued(display, QueuedAfterReading);
                socketMayHaveData_ = false;
            } else {
                socketMayHaveData_ = true; // a loop that never waits still reads every other pass
            }
        }
        if (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (saver_) saver_->handleEvent(event);
            return true;
        }
    }
    return dialogs_.processEvents();
}

void X11Application::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    if (dialogs_.waitForEvents(timeoutMs)) return;
    pollfd waits[2]{};
    nfds_t count = 0;
    if (connection_ != nullptr) {
        XFlush(connection_->display());
        if (XEventsQueued(connection_->display(), QueuedAlready) > 0) return;
        waits[count++] = {connection_->fd(), POLLIN, 0};
    }
    if (SignalPipe::readFd() >= 0) waits[count++] = {SignalPipe::readFd(), POLLIN, 0};
    const int timeout = timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, 0x7FFFFFFF)) : -1;
    const int ready = count > 0 ? ::poll(waits, count, timeout) : 0;
    if (connection_ != nullptr) {
        socketMayHaveData_ = ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

void X11Application::destroyForms() {
    // The forms themselves live as long as we do: the program's classes may still hold them.
    if (saver_) saver_->destroy();
    dialogs_.hideDialog();
}

void X11Application::cursorCountChanged(std::int32_t count) {
    if (saver_) saver_->setCursorHidden(count < 0);
}

void X11Application::modalStarts() {
    dialogs_.start();
    if (saver_) saver_->releaseInput();
}

void X11Application::modalEnds() {
    if (saver_) saver_->regainInput();
}

} // namespace morravix::x11
