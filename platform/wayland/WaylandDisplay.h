// The program's one Wayland connection: the globals the saver uses, the outputs with their
// place in the compositor's layout, and the seat. Leaves out output transforms (a rotated
// output is taken as it lies in the layout) and more than one seat.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "runtime/Geometry.h"

struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct xdg_wm_base_listener;
struct zwlr_layer_shell_v1;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct zwlr_screencopy_manager_v1;
struct zwp_idle_inhibit_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_output_v1_listener;

namespace morravix::wayland {

class WaylandDisplay;

struct Output {
    WaylandDisplay* owner = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0; // the registry's name of the global
    std::string connector;  // the compositor's name for it (xdg-output), e.g. "Virtual-1"
    zxdg_output_v1* xdgOutput = nullptr;
    // Where it lies in the compositor's layout, in logical pixels.
    Rect logical;
    bool ready = false; // its first description is complete
    Rect announced;     // where it was when the listener last heard of it
    // While the description comes in.
    std::int32_t geometryX = 0, geometryY = 0, modeWidth = 0, modeHeight = 0, scale = 1;
    bool hasLogicalPosition = false, hasLogicalSize = false;
};

// The outputs' pixels on one canvas, as the saver draws them: each output's physical pixels
// 1:1, placed at its layout position times the largest scale among the outputs, so that
// outputs of different scales never overlap (a smaller scale leaves an unseen margin).
struct CanvasLayout {
    Rect bounds;       // the layout's logical bounds: canvas (0, 0) is their top-left
    double scale = 1;  // canvas pixels per logical pixel
    Size size;         // around every ready output's place
    static CanvasLayout of(const std::list<Output>& outputs);
    Rect place(const Output& output) const;
};

// The smallest rectangle around every ready output (cut to the pixels one bitmap may hold).
Rect layoutBoundsOf(const std::list<Output>& outputs);

// The size of the output's current mode, its physical pixels (its logical size while no
// mode is known).
Size physicalSize(const Output& output);

// What the saver window hears of the outputs (once their description is complete) and of
// the seat's devices.
class DisplayListener {
public:
    virtual ~DisplayListener() = default;
    virtual void outputAdded(Output& output) = 0;
    virtual void outputRemoved(Output& output) = 0;
    // A ready output was moved or resized in the layout.
    virtual void outputMoved(Output& output) = 0;
    // A keyboard or pointer came or went.
    virtual void seatCapabilitiesChanged() = 0;
};

class WaylandDisplay {
public:
    // Connects to WAYLAND_DISPLAY and learns the globals and outputs; nothing when no
    // compositor answers.
    static std::unique_ptr<WaylandDisplay> connect();
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    wl_display* display() const { return display_; }
    int fd() const { return wl_display_get_fd(display_); }
    wl_compositor* compositor() const { return compositor_; }
    std::uint32_t compositorVersion() const { return compositorVersion_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    std::uint32_t seatCapabilities() const { return seatCapabilities_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    zwp_idle_inhibit_manager_v1* idleInhibit() const { return idleInhibit_; }
    // For compositors without layer-shell: full-screen toplevels.
    xdg_wm_base* wmBase() const { return wmBase_; }
    zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibit() const { return shortcutsInhibit_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScale() const { return fractionalScale_; }

    // Every output the compositor announced; those not yet ready are still being described.
    std::list<Output>& outputs() { return outputs_; }
    // The smallest rectangle around every ready output: the virtual screen (cut to the
    // pixels one bitmap may hold).
    Rect layoutBounds() const { return layoutBoundsOf(outputs_); }
    CanvasLayout canvasLayout() const { return CanvasLayout::of(outputs_); }
    void setListener(DisplayListener* listener) { listener_ = listener; }

    // Sends what is buffered and waits until the compositor has answered all of it.
    void roundtrip() { wl_display_roundtrip(display_); }
    // Handles events until `done` holds or timeoutMs passes; false on a timeout or a lost
    // connection.
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
    // Reads whatever has arrived without waiting; false when the connection is lost.
    bool readWithoutWaiting();

private:
    WaylandDisplay(wl_display* display);
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void describeWithXdgOutput(Output& output);
    void outputDone(Output& output);

    static const wl_registry_listener registryListener_;
    static const wl_seat_listener seatListener_;
    static const wl_output_listener outputListener_;
    static const ::xdg_wm_base_listener wmBaseListener_;
    static const ::zxdg_output_v1_listener xdgOutputListener_;

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    std::uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatCapabilities_ = 0;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwp_idle_inhibit_manager_v1* idleInhibit_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibit_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
    std::list<Output> outputs_; // stable addresses: listeners keep pointers
    DisplayListener* listener_ = nullptr;
};

} // namespace morravix::wayland
