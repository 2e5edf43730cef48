// The loop never spins: it polls the X connection and the signal pipe with the idle
// handler's timeout, or lets Qt wait while a dialog is the main window. The saver's puts ask
// for nothing back, so while it runs the X connection stays quiet unless input comes, and a
// tick costs one wake-up; the connection is read only when the wait saw it readable.
#include "platform/x11/X11Application.h"

#include <poll.h>

#include "platform/posix/SignalPipe.h"
#include "platform/x11/X11Refresh.h"

namespace morravix::x11 {

using posix::SignalPipe;

namespace {

constexpr int kQuietPresentsPerRead = 60;

} // namespace

X11Application::X11Application(X11System& system, X11Display& connection, qt::QtUi& qt)
    : QtHostedApplication(system, qt), x11System_(system), connection_(connection) {
    x11System_.setListener(this);
    // Never mapped: it owns nothing on X11 but stands for the hidden application window.
    applicationWindow_ = XCreateSimpleWindow(connection_.display(), connection_.root(), 0, 0, 1, 1, 0, 0, 0);
}

X11Application::~X11Application() {
    destroyForms();
    x11System_.setListener(nullptr);
    XDestroyWindow(connection_.display(), applicationWindow_);
    XSync(connection_.display(), False);
}

void X11Application::showWindow(NativeHandle window, bool show) {
    const auto id = static_cast<Window>(window);
    connection_.failedSinceLastCheck();
    if (show) {
        XMapWindow(connection_.display(), id);
    } else {
        XUnmapWindow(connection_.display(), id);
    }
    connection_.failedSinceLastCheck(); // a handle that names no window changes nothing
}

Rect X11Application::windowRect(NativeHandle window) {
    Display* display = connection_.display();
    const auto id = static_cast<Window>(window);
    connection_.failedSinceLastCheck();
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, id, &attributes) == 0 ||
        XTranslateCoordinates(display, id, connection_.root(), 0, 0, &x, &y, &child) == 0 ||
        connection_.failedSinceLastCheck()) {
        return {};
    }
    // The outer rectangle takes the border in.
    const int border = attributes.border_width;
    return {x - border, y - border, x + attributes.width + border, y + attributes.height + border};
}

bool X11Application::windowExists(NativeHandle window) {
    if (window == 0) return false;
    connection_.failedSinceLastCheck();
    XWindowAttributes attributes{};
    const bool found = XGetWindowAttributes(connection_.display(), static_cast<Window>(window), &attributes) != 0;
    return !connection_.failedSinceLastCheck() && found;
}

qt::HostedSaverForm& X11Application::openSaverForm(SaverFormEvents& events) {
    saver_ = std::make_unique<X11SaverForm>(*this, connection_, events);
    saver_->create(applicationWindow_);
    return *saver_;
}

bool X11Application::dispatchConnection() {
    Display* display = connection_.display();
    if (XEventsQueued(display, QueuedAlready) == 0 && socketWorthReading()) XEventsQueued(display, QueuedAfterReading);
    if (XEventsQueued(display, QueuedAlready) == 0) return false;
    XEvent event;
    XNextEvent(display, &event);
    if (saver_) saver_->handleEvent(event);
    return true;
}

void X11Application::waitOnConnection(std::optional<std::uint32_t> timeoutMs) {
    Display* display = connection_.display();
    connection_.flush(); // the present: what the ticks since the last wait put
    // XCB's flush takes in whatever came meanwhile, where the wait below cannot see it. Xlib
    // fetches that after a wait that saw input (more may follow), and about once a second
    // in any case; a quiet present reads nothing.
    if (inputCame_ || ++quietPresents_ >= kQuietPresentsPerRead) {
        XEventsQueued(display, QueuedAfterReading);
        quietPresents_ = 0;
    }
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    pollfd waits[2]{{connection_.fd(), POLLIN, 0}, {SignalPipe::readFd(), POLLIN, 0}};
    const nfds_t count = SignalPipe::readFd() >= 0 ? 2 : 1;
    const int ready = ::poll(waits, count, pollTimeout(timeoutMs));
    inputCame_ = ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    setSocketReadable(inputCame_);
}

std::uint32_t X11Application::refreshPeriodUs() {
    // Asked first by the loop, after the saver window was mapped.
    if (!refreshPeriod_) {
        refreshPeriod_ = saver_ ? displayRefreshPeriodUs(connection_.display(), static_cast<Window>(saver_->handle())) : 0;
    }
    return *refreshPeriod_;
}

} // namespace morravix::x11
