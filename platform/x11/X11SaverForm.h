// The saver window on X11: an override-redirect window over the screen with keyboard and
// pointer grabbed, growing and shrinking with the screen, or a child of a preview host or of
// the window xscreensaver lends us.
// Events reach the saver's handlers through Application::guard. Leaves out the window
// manager's world (the full-screen window is never managed, so it has no frame or focus)
// and system commands, which X does not have.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xproto.h>

#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/qt/HostedSaverForm.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Pixels.h"

namespace morravix::x11 {

// Draws on the saver window at once: rectangles with the GC, bitmaps through the presenter.
class X11Canvas final : public Canvas {
public:
    X11Canvas(Display* display, X11Presenter& presenter, const ColourMasks& masks)
        : display_(display), presenter_(presenter), masks_(masks) {}
    // partsGc: a GC of its own for the clip of presentSquareParts.
    void attach(Window window, GC gc, GC partsGc) {
        window_ = window;
        gc_ = gc;
        partsGc_ = partsGc;
    }
    void fillRect(const Rect& rect, Pixel colour) override;
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override;
    Bitmap& squareTarget(std::int32_t width, std::int32_t height) override;
    void presentSquare(std::int32_t x, std::int32_t y) override;
    // The whole square, clipped to the parts: the server copies only their pixels.
    void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) override;

private:
    Display* display_;
    X11Presenter& presenter_;
    ColourMasks masks_;
    Window window_ = 0;
    GC gc_ = nullptr;
    GC partsGc_ = nullptr;
    std::vector<xcb_rectangle_t> clip_;
};

class X11SaverForm final : public qt::HostedSaverForm {
public:
    X11SaverForm(Application& application, X11Display& connection, SaverFormEvents& events);
    ~X11SaverForm() override;
    X11SaverForm(const X11SaverForm&) = delete;
    X11SaverForm& operator=(const X11SaverForm&) = delete;

    // SetCreationParams, the window hidden at the design size, then FormCreate.
    void create(Window applicationWindow);
    // Maximized: the whole screen with input grabbed, or the parent's area for a child.
    void show() override;
    // FormDestroy, then the window goes.
    void destroy() override;
    // Runs an event of ours; false when the event is not for this window.
    bool handleEvent(XEvent& event);

    void setCursorHidden(bool hidden) override;
    // Lets a box take the input, and takes it back.
    void releaseInput() override;
    void regainInput() override;

    NativeHandle handle() const override { return window_; }
    Size clientSize() const override { return size_; }
    Canvas& canvas() override { return *canvas_; }
    void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void close() override;

private:
    bool isChild() const { return parent_ != 0; }
    // The full-screen window over the whole screen at its size now.
    void fillScreen();
    void grabInput();
    void waitUntilMapped();

    Application& application_;
    X11Display& connection_;
    Display* display_;
    SaverFormEvents& events_;
    Window window_ = 0;
    Window parent_ = 0; // the preview host or xscreensaver's window; 0 for the full-screen window
    GC gc_ = nullptr;
    GC partsGc_ = nullptr;
    Cursor invisibleCursor_ = 0;
    std::unique_ptr<X11Presenter> presenter_;
    std::unique_ptr<X11Canvas> canvas_; // made with the window
    Size size_;
    bool cursorHidden_ = false;
    bool grabbed_ = false;
    bool inputLent_ = false; // grabbed before a box took the input
    bool leftButtonDown_ = false;
    bool gone_ = false; // destroyed from outside, with its host
    bool shown_ = false; // the full-screen window is up and follows the screen
    int randrEventBase_ = -1; // -1 without RandR
    Atom deleteWindow_ = 0;
};

} // namespace morravix::x11
