// The floor the saver's CPU use is measured against: a client of the X server that does
// nothing but wake once a tick period (Speed 10: 11 ms) and fill one pixel of the root
// window, flushed as Xlib flushes. What it costs, client and server, is what any client
// that shows a change at the tick rate pays for its wakes alone.
//
//     morravix-floor [period-ms]
#include <X11/Xlib.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t stopped = 0;

} // namespace

int main(int argc, char** argv) {
    const int periodMs = argc > 1 ? std::atoi(argv[1]) : 11;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || periodMs <= 0) return 1;
    std::signal(SIGTERM, [](int) { stopped = 1; });
    const Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    unsigned long colour = 0;
    while (stopped == 0) {
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        // Nothing is selected on the root window, so nothing comes, as for the saver at rest.
        if (::poll(&wait, 1, periodMs) > 0) {
            XEvent event;
            while (XPending(display) > 0) XNextEvent(display, &event);
        }
        XSetForeground(display, gc, colour ^= 0xFFFFFF);
        XFillRectangle(display, root, gc, 0, 0, 1, 1);
        XFlush(display);
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
