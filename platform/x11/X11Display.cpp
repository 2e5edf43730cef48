// The Xlib connection and its error trap.
#include "platform/x11/X11Display.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>

#include <cstdlib>
#include <utility>

namespace morravix::x11 {

namespace {

// Xlib's default handler ends the process; ours only remembers that something failed.
bool requestFailed = false;

int recordError(Display*, XErrorEvent*) {
    requestFailed = true;
    return 0;
}

} // namespace

std::optional<X11Display> X11Display::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    return X11Display(display);
}

X11Display::X11Display(Display* display)
    : display_(display), xcb_(XGetXCBConnection(display)), screen_(DefaultScreen(display)),
      root_(RootWindow(display, DefaultScreen(display))) {
    XSetErrorHandler(&recordError);
}

X11Display::X11Display(X11Display&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)), xcb_(std::exchange(other.xcb_, nullptr)), screen_(other.screen_),
      root_(other.root_) {}

void X11Display::flush() {
    // Xlib keeps its requests in a buffer of its own until they go to XCB, which they do,
    // in order, before any request made on XCB directly.
    if (display_->bufptr != display_->buffer) {
        XFlush(display_);
    } else {
        xcb_flush(xcb_);
    }
}

X11Display::~X11Display() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool X11Display::failedSinceLastCheck() {
    XSync(display_, False);
    return std::exchange(requestFailed, false);
}

Window X11Display::xscreensaverWindow() {
    const char* text = std::getenv("XSCREENSAVER_WINDOW");
    if (text == nullptr) return 0;
    const std::optional<Window> window = parseWindowId(text);
    if (!window) return 0;
    failedSinceLastCheck();
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, *window, &attributes) == 0 || failedSinceLastCheck()) return 0;
    return *window;
}

std::optional<Window> parseWindowId(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = text.substr(hex ? 2 : 0);
    // Checked by hand: strtoull would also take blanks and signs.
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    for (const char c : digits) {
        const bool decimalDigit = c >= '0' && c <= '9';
        const bool hexDigit = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimalDigit && !(hex && hexDigit)) return std::nullopt;
    }
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<Window>(value);
}

} // namespace morravix::x11
