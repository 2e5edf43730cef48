// The saver window on Wayland: one overlay layer surface per output, all edges anchored,
// with the keyboard exclusively ours and the cursor hidden; together they show one canvas
// the size of the outputs' layout. Outputs that come or go while it runs are followed.
// Leaves out the preview (no client can embed another's surface: a child window never
// shows and ends the program) and system commands, which Wayland does not have.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Application.h"
#include "platform/qt/HostedSaverForm.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSystem.h"

struct wl_cursor_theme;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;
struct zwp_idle_inhibitor_v1;

namespace morravix::wayland {

class WaylandSaverForm;

// What one output shows: its part of the canvas, and the buffers that carry it to the
// compositor. Only the rectangles drawn since a buffer was last brought up to date are
// copied into it, so a tick costs what it draws, whatever the size of the output.
class OutputSurface {
public:
    OutputSurface(WaylandSaverForm& form, Output& output, Rect area);
    ~OutputSurface();
    OutputSurface(const OutputSurface&) = delete;
    OutputSurface& operator=(const OutputSurface&) = delete;

    Output& output() const { return output_; }
    wl_surface* surface() const { return surface_; }
    // Its place on the canvas.
    const Rect& area() const { return area_; }
    bool configured() const { return configured_; }
    bool closed() const { return closed_; }

    void fillRect(const Rect& canvasRect, Pixel colour);
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap);
    // Only `parts` (rectangles of the bitmap) of it, damaged as one box.
    void drawParts(std::int32_t x, std::int32_t y, const Bitmap& bitmap, const std::vector<Rect>& parts);
    // Hands what was drawn since the last commit to the compositor, when a buffer is free
    // and the compositor has shown the last one.
    void commit();
    void setIdleInhibited(bool inhibited);
    // The output's frame period as its frame callbacks tell (their times are in ms): the
    // mean of the recent intervals between two frames in a row; 0 until some were seen.
    std::uint32_t framePeriodUs() const;

private:
    struct Buffer {
        std::unique_ptr<ShmBuffer> shm;
        std::vector<Rect> stale; // drawn since this buffer was last brought up to date
        bool complete = false;   // ever brought up to date
    };
    static const ::zwlr_layer_surface_v1_listener layerListener_;
    static const ::wl_callback_listener frameListener_;

    void configure(std::uint32_t serial, std::int32_t width, std::int32_t height);
    void damage(const Rect& local);
    Buffer* freeBuffer();

    WaylandSaverForm& form_;
    Output& output_;
    Rect area_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    zwp_idle_inhibitor_v1* inhibitor_ = nullptr;
    wl_callback* frame_ = nullptr; // the compositor has not yet shown the last commit
    std::optional<std::uint32_t> lastFrameMs_;
    std::array<std::uint32_t, 8> frameIntervalsMs_{}; // the latest, in turn; 0: none yet
    std::size_t nextInterval_ = 0;
    Bitmap shown_;                 // what the surface shows, once every commit is in
    std::vector<Buffer> buffers_;
    std::vector<Rect> damage_; // drawn since the last commit
    bool configured_ = false;
    bool closed_ = false;
};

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

class WaylandSaverForm final : public qt::HostedSaverForm, private DisplayListener {
public:
    static constexpr const char* kNamespace = "morravix";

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
    bool idleInhibited() const { return idleInhibited_; }
    void paint(OutputSurface& surface);
    const std::list<std::unique_ptr<OutputSurface>>& surfaces() const { return surfaces_; }
    bool ownsSurface(wl_surface* surface) const;

    void keyPressed();
    void pointerEntered(std::uint32_t serial, wl_surface* surface);
    void pointerLeft();
    void pointerMoved();
    void buttonChanged(std::uint32_t button, bool pressed);

private:
    void outputAdded(Output& output) override;
    void outputRemoved(Output& output) override;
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
    Rect origin_; // the layout's bounds when it showed: canvas (0, 0) is their top-left
    std::list<std::unique_ptr<OutputSurface>> surfaces_;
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
