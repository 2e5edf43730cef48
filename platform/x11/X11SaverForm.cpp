// The saver window over Xlib.
#include "platform/x11/X11SaverForm.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "runtime/Texts.h"

namespace morravix::x11 {

namespace {

// Another client (a screen locker, a menu) may hold a grab for a moment when we start.
constexpr int kGrabAttempts = 20;
// The loop sleeps before each attempt but the first, so giving up takes 19 x 50 ms, just under a
// second.
constexpr auto kGrabRetryDelay = std::chrono::milliseconds(50);

constexpr long kOwnEventMask = ExposureMask | StructureNotifyMask;
constexpr long kInputEventMask = KeyPressMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask;

// X refuses a window with a side of 0, and a negative length would turn huge as unsigned; both
// become 1.
unsigned side(std::int32_t length) { return static_cast<unsigned>(std::max(length, 1)); }

} // namespace

// An empty or inverted rectangle must stop here, because a width of -1 would reach Xlib as an
// enormous unsigned one.
void X11Canvas::fillRect(const Rect& rect, Pixel colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    XSetForeground(display_, gc_, valueFromPixel(colour, masks_));
    XFillRectangle(display_, window_, gc_, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                   static_cast<unsigned>(rect.height()));
}

void X11Canvas::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    presenter_.put(window_, gc_, x, y, bitmap);
}

// Fill the returned bitmap and present it before the next drawBitmap(), which draws on the same
// presenter and may take the square's place.
Bitmap& X11Canvas::squareTarget(std::int32_t width, std::int32_t height) { return presenter_.target(width, height); }

void X11Canvas::presentSquare(std::int32_t x, std::int32_t y) { presenter_.presentTarget(window_, gc_, x, y); }

// The whole square is sent, but the clip lets only the parts change on screen. The parts count
// from the square's corner and the clip origin moves them along: with x = 100, a part at left 10
// shows at 110. The clip stays set in partsGc_ afterwards, which is why gc_, used for fills and
// whole bitmaps, is a separate one. An empty list draws nothing.
void X11Canvas::presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) {
    clip_.clear();
    for (const Rect& part : parts) {
        clip_.push_back({static_cast<std::int16_t>(part.left), static_cast<std::int16_t>(part.top),
                         static_cast<std::uint16_t>(part.width()), static_cast<std::uint16_t>(part.height())});
    }
    // The parts come in row bands, left to right within each: the server need not sort them.
    // On XCB like the put that follows, so that neither makes the other flush.
    xcb_set_clip_rectangles(XGetXCBConnection(display_), XCB_CLIP_ORDERING_YX_BANDED,
                            static_cast<xcb_gcontext_t>(XGContextFromGC(partsGc_)), static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), static_cast<std::uint32_t>(clip_.size()), clip_.data());
    presenter_.presentTarget(window_, partsGc_, x, y);
}

X11SaverForm::X11SaverForm(Application& application, X11Display& connection, SaverFormEvents& events)
    : application_(application), connection_(connection), display_(connection.display()), events_(events) {}

// The window itself is not freed here: destroy() does that, and the connection must still be open
// for these calls.
X11SaverForm::~X11SaverForm() {
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (partsGc_ != nullptr) XFreeGC(display_, partsGc_);
    if (invisibleCursor_ != 0) XFreeCursor(display_, invisibleCursor_);
}

// Makes the window and all that draws on it, but does not show it. SetCreationParams may change
// the parameters first, and the resulting style decides between a window inside a host and a
// full-screen one on the root.
void X11SaverForm::create(Window applicationWindow) {
    CreationParams params;
    params.style = kWsPopup;
    params.width = Application::kSaverDesignSize.width;
    params.height = Application::kSaverDesignSize.height;
    params.parent = applicationWindow;
    events_.SetCreationParams(params);

    if ((params.style & kWsChild) != 0) parent_ = static_cast<Window>(params.parent);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, connection_.screen());
    // A disabled window selects no input, so the pointer and the keys reach its host.
    attributes.event_mask = (params.style & kWsDisabled) != 0 ? kOwnEventMask : kOwnEventMask | kInputEventMask;
    // The server looks only at attributes whose bit is set here, so each one filled in below needs
    // its bit as well.
    unsigned long valueMask = CWBackPixel | CWEventMask;
    Visual* visual = DefaultVisual(display_, connection_.screen());
    int depth = DefaultDepth(display_, connection_.screen());
    Window parent = connection_.root();
    if (isChild()) {
        XWindowAttributes host{};
        // Clears earlier failures, so that the second call answers for this query alone.
        connection_.failedSinceLastCheck();
        if (XGetWindowAttributes(display_, parent_, &host) != 0 && !connection_.failedSinceLastCheck()) {
            // Visual, depth and colormap are taken together, since X refuses a window whose
            // colormap belongs to another visual. The presenter and the colour masks below are
            // built from the same visual.
            visual = host.visual;
            depth = host.depth;
            parent = parent_;
            attributes.colormap = host.colormap;
            valueMask |= CWColormap;
            // A child of the root is a top-level window: no window manager may frame it.
            if (parent_ == connection_.root()) {
                attributes.override_redirect = True;
                valueMask |= CWOverrideRedirect;
            }
        } else {
            // The host named on the command line is no window: nothing would ever show
            // us or end us, so we end as if it had gone.
            gone_ = true;
        }
    } else {
        // A window manager neither places nor focuses such a window, so show() sizes it and grabs
        // the input itself.
        attributes.override_redirect = True;
        valueMask |= CWOverrideRedirect;
    }
    // Even without its host the form gets a real window, on the root and never mapped by show(),
    // so the GCs, the canvas and FormCreate below have something to work on.
    if (gone_) {
        application_.terminate();
        parent_ = 0;
        parent = connection_.root();
    }

    window_ = XCreateWindow(display_, parent, params.x, params.y, side(params.width), side(params.height), 0, depth,
                            InputOutput, visual, valueMask, &attributes);
    size_ = {params.width, params.height};

    XClassHint hint{};
    char name[] = "morravix";
    std::string className = kSaverWindowClass;
    hint.res_name = name;
    hint.res_class = className.data();
    // The class marks a running full-screen saver for the single-instance test; a window
    // that never shows, or lives in a host's, must not.
    if (!gone_ && !isChild()) XSetClassHint(display_, window_, &hint);
    XStoreName(display_, window_, std::string(texts().applicationTitle).c_str());
    // With this protocol set, a window manager asks by a ClientMessage, which handleEvent() turns
    // into close(), instead of cutting the connection.
    deleteWindow_ = connection_.atom("WM_DELETE_WINDOW");
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    // The host's destruction ends us: we hear of it through its structure events.
    if (isChild()) XSelectInput(display_, parent_, StructureNotifyMask);
    // The full-screen window follows the screen's size: the root's configure events, and
    // RandR's screen changes, which also keep Xlib's idea of the screen's size up to date.
    if (!isChild() && !gone_) {
        XSelectInput(display_, connection_.root(), StructureNotifyMask);
        int errorBase = 0;
        if (XRRQueryExtension(display_, &randrEventBase_, &errorBase) != 0) {
            XRRSelectInput(display_, connection_.root(), RRScreenChangeNotifyMask);
        } else {
            // -1 tells handleEvent() that there is no event base to compare types with.
            randrEventBase_ = -1;
        }
    }

    gc_ = XCreateGC(display_, window_, 0, nullptr);
    partsGc_ = XCreateGC(display_, window_, 0, nullptr);
    // The canvas draws through this presenter, so the presenter comes first.
    presenter_ = std::make_unique<X11Presenter>(connection_, visual, depth);
    canvas_ = std::make_unique<X11Canvas>(display_, *presenter_, ColourMasks::of(visual));
    canvas_->attach(window_, gc_, partsGc_);

    // The cursor's mask is a single unset pixel, so nothing of it is drawn. The server keeps what
    // it needs of the pixmap, which can be freed as soon as the cursor exists.
    char empty[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(display_, window_, empty, 1, 1);
    XColor black{};
    invisibleCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display_, blank);

    // Comes last so that a handler calling setCursorHidden() or setBounds() finds the window and
    // the cursor made.
    application_.guard([&] { events_.FormCreate(*this); });
}

// In a host the window takes the host's size and grabs nothing. Full-screen, the order matters:
// size, map, wait, grab.
void X11SaverForm::show() {
    if (gone_) return;
    if (isChild()) {
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        // The host may have vanished since create(); then the window keeps the size it had.
        connection_.failedSinceLastCheck();
        if (XGetGeometry(display_, parent_, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
            !connection_.failedSinceLastCheck()) {
            setBounds(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
        }
        XMapRaised(display_, window_);
        // Lent the root window: drawn on the desktop, beneath every other window.
        if (parent_ == connection_.root()) XLowerWindow(display_, window_);
        XFlush(display_);
        return;
    }
    fillScreen();
    XMapRaised(display_, window_);
    // X refuses a grab on a window that is not viewable yet.
    waitUntilMapped();
    grabInput();
    // Set on the full-screen path only; from now on a change of the screen's size resizes the
    // window.
    shown_ = true;
}

void X11SaverForm::fillScreen() {
    setBounds(0, 0, DisplayWidth(display_, connection_.screen()), DisplayHeight(display_, connection_.screen()));
}

// Takes only this window's structure events and leaves the rest, such as Expose, queued for later.
// Those that come before MapNotify are handled rather than dropped, so the ConfigureNotify of the
// resize still updates size_.
void X11SaverForm::waitUntilMapped() {
    XEvent event;
    XWindowEvent(display_, window_, StructureNotifyMask, &event);
    while (event.type != MapNotify) {
        handleEvent(event);
        XWindowEvent(display_, window_, StructureNotifyMask, &event);
    }
}

// Keyboard and pointer are tried separately, and one already held is not asked for again. grabbed_
// is set even when the attempts run out: the saver carries on without the grab, and releasing one
// that is not held has no effect in X.
void X11SaverForm::grabInput() {
    bool keyboard = false, pointer = false;
    for (int attempt = 0; attempt < kGrabAttempts && !(keyboard && pointer); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kGrabRetryDelay);
        if (!keyboard) {
            keyboard = XGrabKeyboard(display_, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        }
        if (!pointer) {
            pointer = XGrabPointer(display_, window_, True, PointerMotionMask | ButtonPressMask | ButtonReleaseMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        }
    }
    grabbed_ = true;
    XFlush(display_);
}

// inputLent_ is rewritten by each call, so a second release without a grab in between leaves
// regainInput() nothing to take back.
void X11SaverForm::releaseInput() {
    inputLent_ = grabbed_;
    if (!grabbed_) return;
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
    grabbed_ = false;
}

void X11SaverForm::regainInput() {
    // Only what was taken is taken back: before show() the window is not up to be grabbed.
    if (!inputLent_ || gone_ || window_ == 0) return;
    inputLent_ = false;
    // Whatever borrowed the input may lie above the saver, so the window is raised before it grabs
    // again.
    XRaiseWindow(display_, window_);
    grabInput();
}

void X11SaverForm::setCursorHidden(bool hidden) {
    // Remembered even when there is no window to apply it to.
    cursorHidden_ = hidden;
    if (window_ == 0 || gone_) return;
    if (hidden) {
        XDefineCursor(display_, window_, invisibleCursor_);
    } else {
        XUndefineCursor(display_, window_);
    }
    XFlush(display_);
}

// size_ changes at once, ahead of the ConfigureNotify that reports what the server made of it. It
// may be 0 here, while the window gets at least 1 x 1.
void X11SaverForm::setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    size_ = {std::max(width, 0), std::max(height, 0)};
    if (gone_) return;
    XMoveResizeWindow(display_, window_, left, top, side(width), side(height));
}

// A refusal leaves the window and its grabs as they were. When granted, the window is only
// unmapped; destroy() ends it.
void X11SaverForm::close() {
    if (!application_.closeGranted(events_)) return;
    releaseInput();
    if (!gone_) XUnmapWindow(display_, window_);
    XFlush(display_);
    application_.terminate();
}

// FormDestroy runs while the window still exists. A window lost with its host is not destroyed
// again, and window_ = 0 makes a second call do nothing.
void X11SaverForm::destroy() {
    if (window_ == 0) return;
    application_.guard([&] { events_.FormDestroy(); });
    releaseInput();
    if (!gone_) XDestroyWindow(display_, window_);
    XSync(display_, False);
    // The answer is dropped on purpose: errors from tearing down must not be counted by a later
    // check.
    connection_.failedSinceLastCheck();
    window_ = 0;
}

// Returns false only for an event of a window that is not ours to follow, so the caller can pass
// it on.
bool X11SaverForm::handleEvent(XEvent& event) {
    const Window target = event.xany.window;
    if (target == connection_.root() && !isChild()) {
        const bool screenChanged = event.type == ConfigureNotify ||
                                   (randrEventBase_ >= 0 && event.type == randrEventBase_ + RRScreenChangeNotify);
        if (screenChanged) {
            // Must come before fillScreen(), which reads the screen's size from Xlib's own record.
            XRRUpdateConfiguration(&event);
            // Before show() the window keeps its design size; show() takes the screen's.
            if (shown_ && !gone_) fillScreen();
        }
        return true;
    }
    // When the host is the root itself, the isChild() test above lets its events through to here.
    if (target == parent_ && isChild()) {
        if (event.type == DestroyNotify) {
            gone_ = true;
            application_.terminate();
        }
        return true;
    }
    if (target != window_) return false;
    switch (event.type) {
    case Expose:
        // One exposure can arrive as several events counting down, say 2, 1, 0; painting at 0
        // paints once for all of them.
        if (event.xexpose.count == 0) application_.guard([&] { events_.FormPaint(*canvas_); });
        break;
    case KeyPress:
        application_.guard([&] { events_.FormKeyDown(); });
        break;
    case MotionNotify:
        application_.guard([&] { events_.FormMouseMove(); });
        break;
    case ButtonPress:
        if (event.xbutton.button == Button1) leftButtonDown_ = true;
        break;
    case ButtonRelease:
        // A click is a left press in this window followed by a release inside it. The release is
        // reported even when the pointer has left, with coordinates outside the window, and then
        // only the press is forgotten. For a width of 800, x from 0 to 799 is inside.
        if (event.xbutton.button == Button1 && leftButtonDown_) {
            leftButtonDown_ = false;
            const bool inside = event.xbutton.x >= 0 && event.xbutton.y >= 0 && event.xbutton.x < size_.width &&
                                event.xbutton.y < size_.height;
            if (inside) application_.guard([&] { events_.FormClick(); });
        }
        break;
    case ConfigureNotify:
        size_ = {event.xconfigure.width, event.xconfigure.height};
        break;
    case ClientMessage:
        // The first data word of a protocol message names the protocol.
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) close();
        break;
    case DestroyNotify:
        // From here the window id is dead, and gone_ keeps the other methods from naming it to the
        // server.
        gone_ = true;
        application_.terminate();
        break;
    default:
        break;
    }
    return true;
}

} // namespace morravix::x11
