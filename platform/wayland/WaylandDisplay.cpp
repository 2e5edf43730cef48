// The connection and its globals. An output counts once its description is complete: the
// saver places a surface on it and a part of the snapshot comes from it.
#include "platform/wayland/WaylandDisplay.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/wayland/Protocols.h"
#include "runtime/Bitmap.h"


namespace morravix::wayland {

namespace {

// The output listeners get the Output itself as data, not the display; a callback reaches the
// display through output.owner. This relies on outputs_ never moving its elements.
Output& outputOf(void* data) { return *static_cast<Output*>(data); }

// The position from wl_output, the size of the current mode in logical pixels; xdg-output
// replaces both where the compositor offers it.
void refreshLogical(Output& output) {
    // Runs after each geometry, current-mode and scale event, since these come one by one. What
    // xdg-output has given is left alone from then on.
    if (!output.hasLogicalPosition) {
        output.logical.left = output.geometryX;
        output.logical.top = output.geometryY;
    }
    if (!output.hasLogicalSize) {
        // The floor of 1 keeps a zero factor out of the division. A 3840x2160 mode at scale 2 with
        // its corner at (1920, 0) gives the logical rectangle (1920, 0, 3840, 1080).
        const std::int32_t scale = std::max(output.scale, 1);
        output.logical.right = output.logical.left + output.modeWidth / scale;
        output.logical.bottom = output.logical.top + output.modeHeight / scale;
    }
}

} // namespace

const wl_registry_listener WaylandDisplay::registryListener_ = {
    .global = &WaylandDisplay::global,
    .global_remove = &WaylandDisplay::globalRemove,
};

const wl_seat_listener WaylandDisplay::seatListener_ = {
    .capabilities =
        [](void* data, wl_seat*, std::uint32_t capabilities) {
            auto& self = *static_cast<WaylandDisplay*>(data);
            // Stored before the listener is told, because its handler reads the value back through
            // seatCapabilities(). With no listener yet it just waits: WaylandSaverForm::show()
            // asks for it itself.
            self.seatCapabilities_ = capabilities;
            if (self.listener_ != nullptr) self.listener_->seatCapabilitiesChanged();
        },
    .name = [](void*, wl_seat*, const char*) {},
};

const zxdg_output_v1_listener WaylandDisplay::xdgOutputListener_ = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            Output& output = outputOf(data);
            // The size is read before the rectangle is overwritten, so a new position moves the
            // output without resizing it: (0, 0, 1920, 1080) placed at (1920, 0) becomes (1920, 0,
            // 3840, 1080).
            const std::int32_t width = output.logical.width(), height = output.logical.height();
            output.logical = {x, y, x + width, y + height};
            output.hasLogicalPosition = true;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
            Output& output = outputOf(data);
            // Measured from the present left and top. If the position comes only afterwards,
            // logical_position carries this size along, so either order gives the same rectangle.
            output.logical.right = output.logical.left + width;
            output.logical.bottom = output.logical.top + height;
            output.hasLogicalSize = true;
        },
    // Before version 3 this closes the description; from then on wl_output.done does.
    .done =
        [](void* data, zxdg_output_v1*) {
            Output& output = outputOf(data);
            output.owner->outputDone(output);
        },
    .name = [](void* data, zxdg_output_v1*, const char* name) { outputOf(data).connector = name; },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const xdg_wm_base_listener WaylandDisplay::wmBaseListener_ = {
    // A client that does not answer is taken for hung.
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener WaylandDisplay::outputListener_ = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t) {
            Output& output = outputOf(data);
            output.geometryX = x;
            output.geometryY = y;
            refreshLogical(output);
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
            // A compositor may also list modes that are not in use; these must not replace the
            // current size.
            if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
            Output& output = outputOf(data);
            output.modeWidth = width;
            output.modeHeight = height;
            refreshLogical(output);
        },
    .done =
        [](void* data, wl_output*) {
            Output& output = outputOf(data);
            output.owner->outputDone(output);
        },
    .scale =
        [](void* data, wl_output*, std::int32_t factor) {
            Output& output = outputOf(data);
            output.scale = factor;
            refreshLogical(output);
        },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

std::unique_ptr<WaylandDisplay> WaylandDisplay::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    std::unique_ptr<WaylandDisplay> connection(new WaylandDisplay(display));
    // The globals, then the outputs' and the seat's first descriptions.
    connection->roundtrip();
    // The globals are bound inside the first roundtrip's handlers, so the answers to those
    // requests arrive only in this one. No listener is set yet: outputs that become ready here are
    // not reported but found through outputs().
    connection->roundtrip();
    return connection;
}

WaylandDisplay::WaylandDisplay(wl_display* display) : display_(display) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener_, this);
}

WaylandDisplay::~WaylandDisplay() {
    for (Output& output : outputs_) {
        if (output.xdgOutput != nullptr) zxdg_output_v1_destroy(output.xdgOutput);
        wl_output_destroy(output.output);
    }
    if (xdgOutputManager_ != nullptr) zxdg_output_manager_v1_destroy(xdgOutputManager_);
    if (idleInhibit_ != nullptr) zwp_idle_inhibit_manager_v1_destroy(idleInhibit_);
    if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
    if (shortcutsInhibit_ != nullptr) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(shortcutsInhibit_);
    if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
    if (fractionalScale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
    if (screencopy_ != nullptr) zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    wl_registry_destroy(registry_);
    // The destroy requests above may still be buffered; this sends them before the connection is
    // closed.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

// Binds a global at the lower of the two versions: asking for more than the compositor offers is a
// protocol error, and more than wanted could bring events this code has no handler for. Offered 9
// and wanted 5 binds 5; offered 2 binds 2.
template <typename Proxy>
static Proxy* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
                   std::uint32_t wanted) {
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void WaylandDisplay::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
    auto& self = *static_cast<WaylandDisplay*>(data);
    const auto is = [interface](const wl_interface& candidate) { return std::strcmp(interface, candidate.name) == 0; };
    // Except for outputs, the first global of a kind is kept: a second seat matches no branch and
    // is passed over. A kind that is not offered leaves its member null.
    if (is(wl_compositor_interface) && self.compositor_ == nullptr) {
        // Version 4 damages in buffer pixels.
        self.compositorVersion_ = std::min(version, 4u);
        self.compositor_ = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    } else if (is(wl_shm_interface) && self.shm_ == nullptr) {
        self.shm_ = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    } else if (is(wl_seat_interface) && self.seat_ == nullptr) {
        self.seat_ = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(self.seat_, &seatListener_, &self);
    } else if (is(wl_output_interface)) {
        self.addOutput(name, version);
    } else if (is(zwlr_layer_shell_v1_interface) && self.layerShell_ == nullptr) {
        self.layerShell_ = bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 4);
    } else if (is(zwlr_screencopy_manager_v1_interface) && self.screencopy_ == nullptr) {
        self.screencopy_ =
            bind<zwlr_screencopy_manager_v1>(registry, name, zwlr_screencopy_manager_v1_interface, version, 3);
    } else if (is(zwp_idle_inhibit_manager_v1_interface) && self.idleInhibit_ == nullptr) {
        self.idleInhibit_ =
            bind<zwp_idle_inhibit_manager_v1>(registry, name, zwp_idle_inhibit_manager_v1_interface, version, 1);
    } else if (is(xdg_wm_base_interface) && self.wmBase_ == nullptr) {
        self.wmBase_ = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 3);
        xdg_wm_base_add_listener(self.wmBase_, &wmBaseListener_, &self);
    } else if (is(zwp_keyboard_shortcuts_inhibit_manager_v1_interface) && self.shortcutsInhibit_ == nullptr) {
        self.shortcutsInhibit_ = bind<zwp_keyboard_shortcuts_inhibit_manager_v1>(
            registry, name, zwp_keyboard_shortcuts_inhibit_manager_v1_interface, version, 1);
    } else if (is(wp_viewporter_interface) && self.viewporter_ == nullptr) {
        self.viewporter_ = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    } else if (is(wp_fractional_scale_manager_v1_interface) && self.fractionalScale_ == nullptr) {
        self.fractionalScale_ = bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                     wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is(zxdg_output_manager_v1_interface) && self.xdgOutputManager_ == nullptr) {
        self.xdgOutputManager_ = bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
        // Globals come in no fixed order. Outputs bound before this manager get their xdg-output
        // here, later ones in addOutput().
        for (Output& output : self.outputs_) self.describeWithXdgOutput(output);
    }
}

void WaylandDisplay::addOutput(std::uint32_t name, std::uint32_t version) {
    // The element is made first and filled in place, because its address becomes the listeners'
    // data and has to stay valid as long as the proxies do.
    Output& output = outputs_.emplace_back();
    output.owner = this;
    output.name = name;
    // Version 2 brings done and scale.
    output.output = bind<wl_output>(registry_, name, wl_output_interface, version, 3);
    wl_output_add_listener(output.output, &outputListener_, &output);
    describeWithXdgOutput(output);
}

void WaylandDisplay::describeWithXdgOutput(Output& output) {
    if (xdgOutputManager_ == nullptr || output.xdgOutput != nullptr) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &xdgOutputListener_, &output);
}

void WaylandDisplay::outputDone(Output& output) {
    if (output.logical.width() <= 0 || output.logical.height() <= 0) return;
    // wl_output's own description, sent as it is bound, has no place in the layout (wlroots
    // says (0, 0) for every output): with xdg-output the description is complete only once
    // its place and size have come too.
    if (output.xdgOutput != nullptr && !(output.hasLogicalPosition && output.hasLogicalSize)) return;
    // An output is described again when its mode or place changes; only the first counts
    // as its arrival.
    if (!output.ready) {
        output.ready = true;
        output.announced = output.logical;
        if (listener_ != nullptr) listener_->outputAdded(output);
        return;
    }
    // One change can end in several done events, and a done can follow a change that leaves the
    // rectangle as it was. Comparing with the last announced place keeps such repeats from the
    // listener.
    if (output.logical == output.announced) return;
    output.announced = output.logical;
    if (listener_ != nullptr) listener_->outputMoved(output);
}

void WaylandDisplay::globalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto& self = *static_cast<WaylandDisplay*>(data);
    for (auto it = self.outputs_.begin(); it != self.outputs_.end(); ++it) {
        if (it->name != name) continue;
        // The listener is told first, while the Output and its proxies still exist, because the
        // saver's surfaces refer to them. An output that never became ready was never reported as
        // added, so its removal is not reported either.
        if (it->ready && self.listener_ != nullptr) self.listener_->outputRemoved(*it);
        if (it->xdgOutput != nullptr) zxdg_output_v1_destroy(it->xdgOutput);
        wl_output_destroy(it->output);
        self.outputs_.erase(it);
        return;
    }
}

// Each pass runs the queued events, tests the condition, then sleeps on the socket for at most the
// time left. Handlers run inside this call, so a caller's state can change during it. A timeout of
// 0 handles what is queued once without waiting.
bool WaylandDisplay::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (wl_display_dispatch_pending(display_) < 0) return false;
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        // Requests still buffered have to leave before the sleep, or the wait would be for answers
        // to something not yet sent.
        wl_display_flush(display_);
        pollfd wait{fd(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) > 0) {
            // This only moves events from the socket to the queue; their handlers run at the top
            // of the next pass.
            if (wl_display_read_events(display_) < 0) return false;
        } else {
            // A timeout and a poll broken off by a signal both end here. The read announced by
            // wl_display_prepare_read has to be withdrawn before the next pass announces another.
            wl_display_cancel_read(display_);
        }
    }
    return true;
}

bool WaylandDisplay::readWithoutWaiting() {
    if (wl_display_prepare_read(display_) != 0) return true; // events wait in the queue already
    wl_display_flush(display_);
    pollfd wait{fd(), POLLIN, 0};
    // With a timeout of 0 poll only looks. A closed connection wakes it too, and the failed read
    // then gives false. Handlers do not run here: the events stay queued until they are
    // dispatched.
    if (::poll(&wait, 1, 0) > 0) return wl_display_read_events(display_) >= 0;
    wl_display_cancel_read(display_);
    return true;
}

Size physicalSize(const Output& output) {
    if (output.modeWidth > 0 && output.modeHeight > 0) return {output.modeWidth, output.modeHeight};
    return {output.logical.width(), output.logical.height()};
}

Rect CanvasLayout::place(const Output& output) const {
    // Only the offset from the layout's corner is scaled; the size stays in physical pixels. With
    // scale 2 and a layout that starts at (0, 0), a 1920x1080 output at logical (1920, 0) lies at
    // (3840, 0, 5760, 1080).
    const auto scaled = [this](std::int32_t offset) { return static_cast<std::int32_t>(std::lround(offset * scale)); };
    const Size physical = physicalSize(output);
    const std::int32_t left = scaled(output.logical.left - bounds.left), top = scaled(output.logical.top - bounds.top);
    return {left, top, left + physical.width, top + physical.height};
}

CanvasLayout CanvasLayout::of(const std::list<Output>& outputs) {
    CanvasLayout layout;
    // The order matters: place() uses bounds and scale, so both have to be final before the second
    // loop measures the canvas.
    layout.bounds = layoutBoundsOf(outputs);
    for (const Output& output : outputs) {
        if (!output.ready || output.logical.width() <= 0) continue;
        // Starts from the default 1 and only grows. A mode 3840 pixels wide shown 1920 logical
        // pixels wide gives 2, and a neighbour at ratio 1 leaves it at 2.
        layout.scale = std::max(layout.scale, static_cast<double>(physicalSize(output).width) / output.logical.width());
    }
    std::int64_t width = 0, height = 0;
    for (const Output& output : outputs) {
        if (!output.ready) continue;
        const Rect place = layout.place(output);
        // For places (0, 0, 3840, 2160) and (3840, 0, 5760, 1080) the canvas becomes 5760x2160.
        width = std::max<std::int64_t>(width, place.right);
        height = std::max<std::int64_t>(height, place.bottom);
    }
    // As for the layout: what one bitmap cannot hold is cut at the right and the bottom.
    width = std::min(width, Bitmap::kMaxPixels);
    // The width is served first and the height gets the whole rows that remain, so their product
    // stays within kMaxPixels. With no ready output the width is 0, and the max keeps the division
    // valid.
    height = std::min(height, Bitmap::kMaxPixels / std::max<std::int64_t>(width, 1));
    layout.size = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    return layout;
}

Rect layoutBoundsOf(const std::list<Output>& outputs) {
    Rect bounds;
    bool first = true;
    for (const Output& output : outputs) {
        if (!output.ready) continue;
        // The first ready output sets the bounds outright. Growing them from a zero rectangle
        // would pull (0, 0) in, while a single output at (1920, 0, 3840, 1080) needs a left edge
        // of 1920.
        if (first) {
            bounds = output.logical;
            first = false;
            continue;
        }
        bounds.left = std::min(bounds.left, output.logical.left);
        bounds.top = std::min(bounds.top, output.logical.top);
        bounds.right = std::max(bounds.right, output.logical.right);
        bounds.bottom = std::max(bounds.bottom, output.logical.bottom);
    }
    // One bitmap holds the whole layout; outputs placed far apart would make it larger than
    // a bitmap may be, and then it is cut at the right and at the bottom.
    const std::int64_t width = std::min(std::int64_t{bounds.right} - bounds.left, Bitmap::kMaxPixels);
    // The differences are taken in 64 bits, since edges far apart can differ by more than 32 bits
    // hold. Left and top stay fixed, so a cut never shifts the origin.
    const std::int64_t height =
        std::min(std::int64_t{bounds.bottom} - bounds.top, Bitmap::kMaxPixels / std::max<std::int64_t>(width, 1));
    bounds.right = bounds.left + static_cast<std::int32_t>(width);
    bounds.bottom = bounds.top + static_cast<std::int32_t>(height);
    return bounds;
}

} // namespace morravix::wayland
