// Drawing lands in a bitmap of what the surface shows; a commit copies into a free buffer
// only what changed since that buffer was last up to date.
#include "platform/wayland/OutputSurface.h"

#include <algorithm>

#include "platform/wayland/Protocols.h"

namespace morravix::wayland {

namespace {

// Each surface has a pair of buffers: one the compositor shows, one we fill. A compositor
// that holds both makes us wait for it.
constexpr std::size_t kMaxBuffers = 2;

// More rectangles than this in one list become the one around them all (a compositor that
// shows nothing for a long time, while figures keep spawning elsewhere).
constexpr std::size_t kMaxRects = 256;

std::int64_t area(const Rect& r) { return std::int64_t{r.width()} * r.height(); }

// A figure moves a pixel a tick, so its square mostly covers its last one: the two become
// the one around both, and a list holds about one rectangle a figure however long it grows.
// Rectangles far apart stay apart, so nothing grows with the screen.
void addRect(std::vector<Rect>& rects, const Rect& rect) {
    for (Rect& r : rects) {
        const Rect both = r.around(rect);
        if (area(both) <= area(r) + area(rect)) {
            r = both;
            return;
        }
    }
    if (rects.size() < kMaxRects) {
        rects.push_back(rect);
        return;
    }
    Rect all = rect;
    for (const Rect& r : rects) all = all.around(r);
    rects.assign(1, all);
}

void copyRect(const Bitmap& from, ShmBuffer& to, const Rect& rect) {
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        std::copy(from.row(y) + rect.left, from.row(y) + rect.right, to.row(y) + rect.left);
    }
}

} // namespace

const zwlr_layer_surface_v1_listener OutputSurface::layerListener_ = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            static_cast<OutputSurface*>(data)->configure(static_cast<std::int32_t>(width),
                                                         static_cast<std::int32_t>(height));
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<OutputSurface*>(data)->closed_ = true; },
};

const xdg_surface_listener OutputSurface::xdgSurfaceListener_ = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
            auto& self = *static_cast<OutputSurface*>(data);
            xdg_surface_ack_configure(surface, serial);
            self.configure(self.toplevelWidth_, self.toplevelHeight_);
        },
};

const xdg_toplevel_listener OutputSurface::toplevelListener_ = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
            auto& self = *static_cast<OutputSurface*>(data);
            self.toplevelWidth_ = width;
            self.toplevelHeight_ = height;
        },
    // Asked to close (the compositor's own shortcut): the output is left to the desktop.
    .close = [](void* data, xdg_toplevel*) { static_cast<OutputSurface*>(data)->closed_ = true; },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wp_fractional_scale_v1_listener OutputSurface::fractionalListener_ = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
            auto& self = *static_cast<OutputSurface*>(data);
            if (scale == self.preferredScale_) return;
            self.preferredScale_ = scale;
            if (self.configured_) self.configure(self.logical_.width, self.logical_.height);
        },
};

const wl_callback_listener OutputSurface::frameListener_ = {
    .done =
        [](void* data, wl_callback* callback, std::uint32_t timeMs) {
            auto& self = *static_cast<OutputSurface*>(data);
            wl_callback_destroy(callback);
            self.frame_ = nullptr;
            if (self.lastFrameMs_ && timeMs > *self.lastFrameMs_) {
                self.frameIntervalsMs_[self.nextInterval_] = timeMs - *self.lastFrameMs_;
                self.nextInterval_ = (self.nextInterval_ + 1) % self.frameIntervalsMs_.size();
            }
            self.lastFrameMs_ = timeMs;
        },
};

OutputSurface::OutputSurface(WaylandDisplay& display, SurfaceOwner& owner, Output& output, Rect area,
                             bool idleInhibited)
    : display_(display), owner_(owner), output_(output), area_(area) {
    surface_ = wl_compositor_create_surface(display.compositor());
    if (display.viewporter() != nullptr) {
        viewport_ = wp_viewporter_get_viewport(display.viewporter(), surface_);
        if (display.fractionalScale() != nullptr) {
            fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(display.fractionalScale(), surface_);
            wp_fractional_scale_v1_add_listener(fractional_, &fractionalListener_, this);
        }
    }
    if (display.layerShell() != nullptr) {
        becomeLayer();
    } else {
        becomeToplevel();
    }
    setIdleInhibited(idleInhibited);
    wl_surface_commit(surface_);
}

void OutputSurface::becomeLayer() {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display_.layerShell(), surface_, output_.output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener_, this);
    // Size 0 with every edge anchored: the whole output, whatever panels reserve.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

void OutputSurface::becomeToplevel() {
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &xdgSurfaceListener_, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &toplevelListener_, this);
    xdg_toplevel_set_app_id(toplevel_, kNamespace);
    xdg_toplevel_set_title(toplevel_, kNamespace);
    xdg_toplevel_set_fullscreen(toplevel_, output_.output);
    // Without this the compositor's own keys (switching windows, the overview) pass us by.
    if (display_.shortcutsInhibit() != nullptr && display_.seat() != nullptr) {
        shortcutsInhibitor_ =
            zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(display_.shortcutsInhibit(), surface_, display_.seat());
    }
}

OutputSurface::~OutputSurface() {
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    if (inhibitor_ != nullptr) zwp_idle_inhibitor_v1_destroy(inhibitor_);
    if (shortcutsInhibitor_ != nullptr) zwp_keyboard_shortcuts_inhibitor_v1_destroy(shortcutsInhibitor_);
    if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
    wl_surface_destroy(surface_);
    buffers_.clear();
}

void OutputSurface::setIdleInhibited(bool inhibited) {
    zwp_idle_inhibit_manager_v1* manager = display_.idleInhibit();
    if (inhibited && inhibitor_ == nullptr && manager != nullptr) {
        inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface_);
    } else if (!inhibited && inhibitor_ != nullptr) {
        zwp_idle_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
}

void OutputSurface::configure(std::int32_t width, std::int32_t height) {
    // Without a size of its own the surface keeps the output's.
    if (width <= 0) width = output_.logical.width();
    if (height <= 0) height = output_.logical.height();
    logical_ = {width, height};
    const Size buffer = bufferSize();
    if (std::int64_t{buffer.width} * buffer.height > Bitmap::kMaxPixels) {
        closed_ = true; // no bitmap holds it: the surface is given up
        return;
    }
    if (configured_ && buffer.width == shown_.width() && buffer.height == shown_.height()) {
        wl_surface_commit(surface_);
        return;
    }
    applyScale(buffer);
    width = buffer.width;
    height = buffer.height;
    area_.right = area_.left + width;
    area_.bottom = area_.top + height;
    shown_ = Bitmap(width, height);
    buffers_.clear();
    damage_.clear();
    configured_ = true;
    owner_.paint(*this);
    // The first commit maps the surface; it must carry a buffer.
    if (damage_.empty()) damage({0, 0, width, height});
    if (frame_ != nullptr) {
        wl_callback_destroy(frame_);
        frame_ = nullptr;
    }
    commit();
}

Size OutputSurface::bufferSize() const {
    if (preferredScale_ > 0 && viewport_ != nullptr) {
        // The protocol's rounding: half a pixel up.
        return {static_cast<std::int32_t>((std::int64_t{logical_.width} * preferredScale_ + 60) / 120),
                static_cast<std::int32_t>((std::int64_t{logical_.height} * preferredScale_ + 60) / 120)};
    }
    const Size mode = physicalSize(output_);
    const std::int32_t whole = std::max(output_.scale, 1);
    if (mode.width == logical_.width * whole && mode.height == logical_.height * whole) return mode;
    // A fractional scale the compositor rounds up in wl_output: the mode is the truth.
    if (viewport_ != nullptr) return mode;
    return logical_; // the compositor scales it
}

void OutputSurface::applyScale(Size buffer) {
    const std::int32_t whole = buffer.width / std::max(logical_.width, 1);
    const bool wholeScale = buffer.width == logical_.width * whole && buffer.height == logical_.height * whole;
    wl_surface_set_buffer_scale(surface_, wholeScale ? whole : 1);
    if (viewport_ == nullptr) return;
    if (wholeScale) {
        wp_viewport_set_destination(viewport_, -1, -1);
    } else {
        wp_viewport_set_destination(viewport_, logical_.width, logical_.height);
    }
}

void OutputSurface::damage(const Rect& local) {
    if (local.width() <= 0 || local.height() <= 0) return;
    addRect(damage_, local);
    for (Buffer& buffer : buffers_) {
        if (buffer.complete) addRect(buffer.stale, local);
    }
}

void OutputSurface::fillRect(const Rect& canvasRect, Pixel colour) {
    if (!configured_) return;
    const Rect part = canvasRect.intersection(area_);
    if (part.width() <= 0) return;
    const Rect local{part.left - area_.left, part.top - area_.top, part.right - area_.left, part.bottom - area_.top};
    shown_.fillRect(local, colour);
    damage(local);
}

void OutputSurface::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    if (!configured_) return;
    const Rect drawn{x, y, x + bitmap.width(), y + bitmap.height()};
    const Rect part = drawn.intersection(area_);
    if (part.width() <= 0) return;
    shown_.draw(x - area_.left, y - area_.top, bitmap);
    damage({part.left - area_.left, part.top - area_.top, part.right - area_.left, part.bottom - area_.top});
}

void OutputSurface::drawParts(std::int32_t x, std::int32_t y, const Bitmap& bitmap, const std::vector<Rect>& parts) {
    if (!configured_ || parts.empty()) return;
    Rect box = parts.front();
    for (const Rect& part : parts) {
        const Rect drawn = Rect{x + part.left, y + part.top, x + part.right, y + part.bottom}.intersection(area_);
        for (std::int32_t row = drawn.top; row < drawn.bottom; ++row) {
            const Pixel* from = bitmap.row(row - y) + (drawn.left - x);
            std::copy(from, from + drawn.width(), shown_.row(row - area_.top) + (drawn.left - area_.left));
        }
        box = box.around(part);
    }
    const Rect damaged = Rect{x + box.left, y + box.top, x + box.right, y + box.bottom}.intersection(area_);
    if (damaged.width() <= 0 || damaged.height() <= 0) return;
    damage({damaged.left - area_.left, damaged.top - area_.top, damaged.right - area_.left, damaged.bottom - area_.top});
}

std::uint32_t OutputSurface::framePeriodUs() const {
    // Frames with no commit between them leave longer gaps: only those within half a frame
    // of the shortest count, and the mean of their whole milliseconds is the period.
    std::uint32_t shortest = 0;
    for (const std::uint32_t interval : frameIntervalsMs_) {
        if (interval > 0 && (shortest == 0 || interval < shortest)) shortest = interval;
    }
    std::uint32_t sum = 0, count = 0;
    for (const std::uint32_t interval : frameIntervalsMs_) {
        if (interval > 0 && 2 * interval <= 3 * shortest) {
            sum += interval;
            ++count;
        }
    }
    return count > 0 ? sum * 1000 / count : 0;
}

OutputSurface::Buffer* OutputSurface::freeBuffer() {
    for (Buffer& buffer : buffers_) {
        if (!buffer.shm->busy()) return &buffer;
    }
    if (buffers_.size() >= kMaxBuffers) return nullptr;
    std::unique_ptr<ShmBuffer> shm = ShmBuffer::create(display_.shm(), shown_.width(), shown_.height(),
                                                       shown_.width() * 4, WL_SHM_FORMAT_XRGB8888);
    if (!shm) return nullptr;
    buffers_.push_back({std::move(shm), {}, false});
    return &buffers_.back();
}

void OutputSurface::commit() {
    if (!configured_ || closed_ || damage_.empty() || frame_ != nullptr) return;
    Buffer* buffer = freeBuffer();
    if (buffer == nullptr) return; // the next release brings us back here
    if (!buffer->complete) {
        copyRect(shown_, *buffer->shm, {0, 0, shown_.width(), shown_.height()});
        buffer->complete = true;
    } else {
        for (const Rect& rect : buffer->stale) copyRect(shown_, *buffer->shm, rect);
    }
    buffer->stale.clear();
    wl_surface_attach(surface_, buffer->shm->buffer(), 0, 0);
    if (display_.compositorVersion() >= 4) {
        for (const Rect& rect : damage_) wl_surface_damage_buffer(surface_, rect.left, rect.top, rect.width(), rect.height());
    } else if (shown_.width() == logical_.width) {
        for (const Rect& rect : damage_) wl_surface_damage(surface_, rect.left, rect.top, rect.width(), rect.height());
    } else {
        // Damage in surface pixels, and a scaled buffer: all of it.
        wl_surface_damage(surface_, 0, 0, logical_.width, logical_.height);
    }
    damage_.clear();
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &frameListener_, this);
    wl_surface_commit(surface_);
    buffer->shm->setBusy();
}

} // namespace morravix::wayland
