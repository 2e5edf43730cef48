// One output's surface of the saver window: an overlay layer surface anchored to every
// edge, or where the compositor has no layer-shell a full-screen xdg toplevel on that
// output (no decorations, the compositor's shortcuts inhibited where it offers that); its
// part of the window's canvas, and the buffers that carry it to the compositor. Buffers
// have the output's physical pixels: a whole scale through the buffer scale, any other
// through a viewport (at the fractional scale the compositor prefers, where it says one).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandDisplay.h"

struct wp_fractional_scale_v1;
struct wp_fractional_scale_v1_listener;
struct wp_viewport;
struct xdg_surface;
struct xdg_surface_listener;
struct xdg_toplevel;
struct xdg_toplevel_listener;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;
struct zwp_idle_inhibitor_v1;
struct zwp_keyboard_shortcuts_inhibitor_v1;

namespace morravix::wayland {

class OutputSurface;

// The window the surfaces belong to: it paints a surface's part whenever the surface has
// new buffers (its first configure, a new size).
class SurfaceOwner {
public:
    virtual void paint(OutputSurface& surface) = 0;

protected:
    ~SurfaceOwner() = default;
};

// What one output shows: its part of the canvas, and the buffers that carry it to the
// compositor. Only the rectangles drawn since a buffer was last brought up to date are
// copied into it, so a tick costs what it draws, whatever the size of the output.
class OutputSurface {
public:
    // The layer surface's namespace and the toplevel's application id.
    static constexpr const char* kNamespace = "morravix";

    OutputSurface(WaylandDisplay& display, SurfaceOwner& owner, Output& output, Rect area, bool idleInhibited);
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
    static const ::xdg_surface_listener xdgSurfaceListener_;
    static const ::xdg_toplevel_listener toplevelListener_;
    static const ::wp_fractional_scale_v1_listener fractionalListener_;
    static const ::wl_callback_listener frameListener_;

    void becomeLayer();
    void becomeToplevel();
    // The compositor's size for the surface in logical pixels (0: the output's).
    void configure(std::int32_t width, std::int32_t height);
    // The buffers' size for the logical one, and how the compositor is told of it.
    Size bufferSize() const;
    void applyScale(Size buffer);
    void damage(const Rect& local);
    Buffer* freeBuffer();

    WaylandDisplay& display_;
    SurfaceOwner& owner_;
    Output& output_;
    Rect area_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zwp_keyboard_shortcuts_inhibitor_v1* shortcutsInhibitor_ = nullptr;
    std::int32_t toplevelWidth_ = 0, toplevelHeight_ = 0; // the toplevel's last configure
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::uint32_t preferredScale_ = 0; // in 120ths; 0 while the compositor has said none
    Size logical_;                     // the last configured size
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

} // namespace morravix::wayland
