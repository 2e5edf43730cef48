// The program's one Xlib connection: display, screen, atoms, and an error trap so that a
// window id from outside (a preview host, a vanished window) never ends the program.
// Leaves out multi-screen set-ups: everything happens on the default screen.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace morravix::x11 {

class X11Display {
public:
    // Opens the display named by DISPLAY; nothing when there is none.
    static std::optional<X11Display> open();

    X11Display(X11Display&& other) noexcept;
    X11Display& operator=(X11Display&&) = delete;
    X11Display(const X11Display&) = delete;
    ~X11Display();

    Display* display() const { return display_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    int fd() const { return ConnectionNumber(display_); }
    // Xlib's XCB connection: requests that must not make Xlib read go straight on it.
    xcb_connection_t* xcb() const { return xcb_; }
    // Sends what waits, with one write: XCB's queue, or Xlib's buffer when Xlib was asked
    // for something since (Xlib's own flush also reads the socket, so it is the second choice).
    void flush();
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    // Syncs and answers whether any X request failed since the last call.
    bool failedSinceLastCheck();

    // The host window xscreensaver lends us (XSCREENSAVER_WINDOW, decimal or 0x hex); 0 when
    // the variable is unset, unreadable or names no window.
    Window xscreensaverWindow();

private:
    explicit X11Display(Display* display);

    Display* display_ = nullptr;
    xcb_connection_t* xcb_ = nullptr;
    int screen_ = 0;
    Window root_ = 0;
};

// The window id in XSCREENSAVER_WINDOW's notation: decimal or "0x" hexadecimal, nothing
// else around it; nothing when it is not such a number or is 0.
std::optional<Window> parseWindowId(const std::string& text);

} // namespace morravix::x11
