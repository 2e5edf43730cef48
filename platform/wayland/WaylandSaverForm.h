// The saver window on Wayland: one overlay layer surface per output, all edges anchored,
// with the keyboard exclusively ours and the cursor hidden; together they show one canvas
// the size of the outputs' layout. Outputs that come or go while it runs are followed.
// Leaves out the preview (no client can embed another's surface: a child window never
// shows and ends the program) and system commands, which Wayland does not have.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/qt/HostedSaverForm.h"
#include "platform/wayland/OutputSurface.h"
#include "platform/wayland/SessionIdleInhibit.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSystem.h"

struct wl_cursor_theme;

namespace morravix::wayland {

class WaylandSaverForm;

class WaylandCanvas final : public Canvas {
public:
    explicit WaylandCanvas(WaylandSaverForm& form) : form_(form) {}
    // Draws on that surface alone (its first paint), or on all (nullptr).
    void restrictTo(OutputSurface* surface) { only_ = surface; }
    void fillRect(const Rect& rect, Pixel colour) override;
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override;
    // One bitmap kept for every square, drawn (and damaged) when presented.
    Bitmap& squareTarget(std::int32_t width, std::int32_t height) override {
        square_.resizeForOverwrite(width, height);
        return square_;
    }
    void presentSquare(std::int32_t x, std::int32_t y) override { drawBitmap(x, y, square_); }
    void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) override;

private:
    WaylandSaverForm& form_;
    OutputSurface* only_ = nullptr;
    Bitmap square_;
};

class WaylandSaverForm final : public qt::HostedSaverForm, private DisplayListener, private SurfaceOwner {
public:
    WaylandSaverForm(Application& application, WaylandDisplay& display, WaylandSystem& system,
                     SaverFormEvents& events);
    ~WaylandSaverForm() override;
    WaylandSaverForm(const WaylandSaverForm&) = delete;
    WaylandSaverForm& operator=(const WaylandSaverForm&) = delete;

    // SetCreationParams, then FormCreate; a child window ends the program instead.
    void create();
    // Covers every output and takes the keyboard; returns when each surface shows.
    void show() override;
    // FormDestroy, then the surfaces go.
    void destroy() override;
    // Commits what was drawn on each surface.
    void commitDamage();
    // The shortest frame period of the surfaces' outputs; 0 while none is known.
    std::uint32_t framePeriodUs() const;

    void setCursorHidden(bool hidden) override;
    void setIdleInhibited(bool inhibited);
    // Lets a box take the input (the surfaces go), and takes it back.
    void releaseInput() override;
    void regainInput() override;

    NativeHandle handle() const override { return 0; } // Wayland has no global window names
    Size clientSize() const override { return size_; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void close() override;

    // For the surfaces and the input listeners.
    WaylandDisplay& display() { return display_; }
    const std::list<std::unique_ptr<OutputSurface>>& surfaces() const { return surfaces_; }
    bool ownsSurface(wl_surface* surface) const;

    void keyPressed();
    void pointerEntered(std::uint32_t serial, wl_surface* surface);
    void pointerLeft();
    void pointerMoved();
    void buttonChanged(std::uint32_t button, bool pressed);

private:
    void paint(OutputSurface& surface) override;
    void outputAdded(Output& output) override;
    void outputRemoved(Output& output) override;
    void outputMoved(Output& output) override;
    void seatCapabilitiesChanged() override;
    void cover(Output& output);
    // A surface on every output; returns when each shows.
    void coverAll();
    void uncoverAll();
    void applyCursor();

    Application& application_;
    WaylandDisplay& display_;
    WaylandSystem& system_;
    SaverFormEvents& events_;
    WaylandCanvas canvas_;
    Size size_;
    CanvasLayout layout_; // as it was when the window showed; outputs that come later keep to it
    std::list<std::unique_ptr<OutputSurface>> surfaces_;
    SessionIdleInhibit sessionIdle_; // where the compositor has no idle inhibitor
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    std::uint32_t pointerSerial_ = 0;
    bool pointerInside_ = false;
    bool leftButtonDown_ = false;
    bool cursorHidden_ = false;
    bool idleInhibited_ = false;
    bool child_ = false;  // asked to live in a preview host: never shows
    bool shown_ = false;
    bool inputLent_ = false;
    bool created_ = false; // FormCreate ran, so FormDestroy runs too
};

} // namespace morravix::wayland
