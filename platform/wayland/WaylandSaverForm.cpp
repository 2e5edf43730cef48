// The saver window over layer-shell surfaces.
#include "platform/wayland/WaylandSaverForm.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>

#include "platform/wayland/Protocols.h"


namespace morravix::wayland {

namespace {

// More rectangles than this in one list become the one around them all (a compositor that
// shows nothing for a long time, while figures keep spawning elsewhere).
constexpr std::size_t kMaxRects = 256;
// A surface that has not shown within this long is left to show when it can.
constexpr int kShowTimeoutMs = 2000;
// Each surface has at most this many buffers; more would mean a compositor that holds
// them all, and then we wait for it.
constexpr std::size_t kMaxBuffers = 3;

Rect intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return r;
}

Rect around(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

std::int64_t area(const Rect& r) { return std::int64_t{r.width()} * r.height(); }

// A figure moves a pixel a tick, so its square mostly covers its last one: the two become
// the one around both, and a list holds about one rectangle a figure however long it grows.
// Rectangles far apart stay apart, so nothing grows with the screen.
void addRect(std::vector<Rect>& rects, const Rect& rect) {
    for (Rect& r : rects) {
        const Rect both = around(r, rect);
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
    for (const Rect& r : rects) all = around(all, r);
    rects.assign(1, all);
}

void copyRect(const Bitmap& from, ShmBuffer& to, const Rect& rect) {
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        std::copy(from.row(y) + rect.left, from.row(y) + rect.right, to.row(y) + rect.left);
    }
}

WaylandSaverForm& formOf(void* data) { return *static_cast<WaylandSaverForm*>(data); }

const wl_keyboard_listener keyboardListener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED) formOf(data).keyPressed();
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

const wl_pointer_listener pointerListener = {
    .enter = [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t,
                wl_fixed_t) { formOf(data).pointerEntered(serial, surface); },
    .leave = [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { formOf(data).pointerLeft(); },
    .motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) { formOf(data).pointerMoved(); },
    .button =
        [](void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
            formOf(data).buttonChanged(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

} // namespace

// One output's surface.

const zwlr_layer_surface_v1_listener OutputSurface::layerListener_ = {
    .configure =
        [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
            static_cast<OutputSurface*>(data)->configure(serial, static_cast<std::int32_t>(width),
                                                         static_cast<std::int32_t>(height));
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<OutputSurface*>(data)->closed_ = true; },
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

OutputSurface::OutputSurface(WaylandSaverForm& form, Output& output, Rect area)
    : form_(form), output_(output), area_(area) {
    WaylandDisplay& display = form_.display();
    surface_ = wl_compositor_create_surface(display.compositor());
    layer_ = zwlr_layer_shell_v1_get_layer_surface(display.layerShell(), surface_, output.output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, WaylandSaverForm::kNamespace);
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener_, this);
    // Size 0 with every edge anchored: the whole output, whatever panels reserve.
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    setIdleInhibited(form_.idleInhibited());
    wl_surface_commit(surface_);
}

OutputSurface::~OutputSurface() {
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    if (inhibitor_ != nullptr) zwp_idle_inhibitor_v1_destroy(inhibitor_);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
    buffers_.clear();
}

void OutputSurface::setIdleInhibited(bool inhibited) {
    zwp_idle_inhibit_manager_v1* manager = form_.display().idleInhibit();
    if (inhibited && inhibitor_ == nullptr && manager != nullptr) {
        inhibitor_ = zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface_);
    } else if (!inhibited && inhibitor_ != nullptr) {
        zwp_idle_inhibitor_v1_destroy(inhibitor_);
        inhibitor_ = nullptr;
    }
}

void OutputSurface::configure(std::uint32_t serial, std::int32_t width, std::int32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    // Without a size of its own the surface keeps the output's.
    if (width <= 0) width = output_.logical.width();
    if (height <= 0) height = output_.logical.height();
    if (std::int64_t{width} * height > Bitmap::kMaxPixels) {
        closed_ = true; // no bitmap holds it: the surface is given up
        return;
    }
    if (configured_ && width == shown_.width() && height == shown_.height()) {
        wl_surface_commit(surface_);
        return;
    }
    area_.right = area_.left + width;
    area_.bottom = area_.top + height;
    shown_ = Bitmap(width, height);
    buffers_.clear();
    damage_.clear();
    configured_ = true;
    form_.paint(*this);
    // The first commit maps the surface; it must carry a buffer.
    if (damage_.empty()) damage({0, 0, width, height});
    if (frame_ != nullptr) {
        wl_callback_destroy(frame_);
        frame_ = nullptr;
    }
    commit();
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
    const Rect part = intersection(canvasRect, area_);
    if (part.width() <= 0) return;
    const Rect local{part.left - area_.left, part.top - area_.top, part.right - area_.left, part.bottom - area_.top};
    shown_.fillRect(local, colour);
    damage(local);
}

void OutputSurface::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    if (!configured_) return;
    const Rect drawn{x, y, x + bitmap.width(), y + bitmap.height()};
    const Rect part = intersection(drawn, area_);
    if (part.width() <= 0) return;
    shown_.draw(x - area_.left, y - area_.top, bitmap);
    damage({part.left - area_.left, part.top - area_.top, part.right - area_.left, part.bottom - area_.top});
}

void OutputSurface::drawParts(std::int32_t x, std::int32_t y, const Bitmap& bitmap, const std::vector<Rect>& parts) {
    if (!configured_ || parts.empty()) return;
    Rect box = parts.front();
    for (const Rect& part : parts) {
        const Rect drawn = intersection({x + part.left, y + part.top, x + part.right, y + part.bottom}, area_);
        for (std::int32_t row = drawn.top; row < drawn.bottom; ++row) {
            const Pixel* from = bitmap.row(row - y) + (drawn.left - x);
            std::copy(from, from + drawn.width(), shown_.row(row - area_.top) + (drawn.left - area_.left));
        }
        box = around(box, part);
    }
    const Rect damaged = intersection({x + box.left, y + box.top, x + box.right, y + box.bottom}, area_);
    if (damaged.width() <= 0 || damaged.height() <= 0) return;
    damage({damaged.left - area_.left, damaged.top - area_.top, damaged.right - area_.left, damaged.bottom - area_.top});
}

OutputSurface::Buffer* OutputSurface::freeBuffer() {
    for (Buffer& buffer : buffers_) {
        if (!buffer.shm->busy()) return &buffer;
    }
    if (buffers_.size() >= kMaxBuffers) return nullptr;
    std::unique_ptr<ShmBuffer> shm = ShmBuffer::create(form_.display().shm(), shown_.width(), shown_.height(),
                                                       shown_.width() * 4, WL_SHM_FORMAT_XRGB8888);
    if (!shm) return nullptr;
    buffers_.push_back({std::move(shm), {}, false});
    return &buffers_.back();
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
    const bool inBufferPixels = form_.display().compositorVersion() >= 4;
    for (const Rect& rect : damage_) {
        if (inBufferPixels) {
            wl_surface_damage_buffer(surface_, rect.left, rect.top, rect.width(), rect.height());
        } else {
            wl_surface_damage(surface_, rect.left, rect.top, rect.width(), rect.height());
        }
    }
    damage_.clear();
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &frameListener_, this);
    wl_surface_commit(surface_);
    buffer->shm->setBusy();
}

// The canvas: every surface takes its part.

void WaylandCanvas::fillRect(const Rect& rect, Pixel colour) {
    for (const auto& surface : form_.surfaces()) {
        if (only_ == nullptr || only_ == surface.get()) surface->fillRect(rect, colour);
    }
}

void WaylandCanvas::drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    for (const auto& surface : form_.surfaces()) {
        if (only_ == nullptr || only_ == surface.get()) surface->drawBitmap(x, y, bitmap);
    }
}

void WaylandCanvas::presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) {
    for (const auto& surface : form_.surfaces()) {
        if (only_ == nullptr || only_ == surface.get()) surface->drawParts(x, y, square_, parts);
    }
}

// The form.

WaylandSaverForm::WaylandSaverForm(Application& application, WaylandDisplay& display, WaylandSystem& system,
                                   SaverFormEvents& events)
    : application_(application), display_(display), system_(system), events_(events), canvas_(*this) {}

WaylandSaverForm::~WaylandSaverForm() {
    display_.setListener(nullptr);
    uncoverAll();
    if (keyboard_ != nullptr) wl_keyboard_release(keyboard_);
    if (pointer_ != nullptr) wl_pointer_release(pointer_);
    if (cursorSurface_ != nullptr) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_ != nullptr) wl_cursor_theme_destroy(cursorTheme_);
    system_.releaseSaverLock();
}

void WaylandSaverForm::create() {
    CreationParams params;
    params.style = kWsPopup;
    params.width = Application::kSaverDesignSize.width;
    params.height = Application::kSaverDesignSize.height;
    events_.SetCreationParams(params);
    size_ = {params.width, params.height};
    if ((params.style & kWsChild) != 0) {
        // No client can show its surface inside another's: the preview ends here, as if
        // its host had gone, without taking a snapshot or touching the system's state.
        child_ = true;
        application_.terminate();
        return;
    }
    // From now on a second saver sees this one.
    system_.takeSaverLock();
    created_ = true;
    application_.guard([&] { events_.FormCreate(*this); });
}

void WaylandSaverForm::show() {
    if (child_ || shown_) return;
    shown_ = true;
    origin_ = display_.layoutBounds();
    size_ = {origin_.width(), origin_.height()};
    display_.setListener(this);
    seatCapabilitiesChanged();
    coverAll();
}

void WaylandSaverForm::seatCapabilitiesChanged() {
    // A keyboard or mouse plugged in while the saver runs ends it like any other.
    wl_seat* seat = display_.seat();
    const std::uint32_t capabilities = display_.seatCapabilities();
    const bool keyboard = seat != nullptr && (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = seat != nullptr && (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && keyboard_ == nullptr) {
        keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard_, &keyboardListener, this);
    } else if (!keyboard && keyboard_ != nullptr) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
    if (pointer && pointer_ == nullptr) {
        pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer_, &pointerListener, this);
    } else if (!pointer && pointer_ != nullptr) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        pointerInside_ = false;
        leftButtonDown_ = false;
    }
}

void WaylandSaverForm::regainInput() {
    if (!inputLent_) return;
    inputLent_ = false;
    coverAll();
}

void WaylandSaverForm::coverAll() {
    for (Output& output : display_.outputs()) {
        if (output.ready) cover(output);
    }
    display_.dispatchUntil(
        [this] {
            return std::all_of(surfaces_.begin(), surfaces_.end(),
                               [](const auto& surface) { return surface->configured() || surface->closed(); });
        },
        kShowTimeoutMs);
}

void WaylandSaverForm::releaseInput() {
    if (!shown_ || inputLent_) return;
    inputLent_ = true;
    uncoverAll();
    wl_display_flush(display_.display());
}

void WaylandSaverForm::cover(Output& output) {
    for (const auto& surface : surfaces_) {
        if (&surface->output() == &output) return;
    }
    const Rect area{output.logical.left - origin_.left, output.logical.top - origin_.top,
                    output.logical.right - origin_.left, output.logical.bottom - origin_.top};
    surfaces_.push_back(std::make_unique<OutputSurface>(*this, output, area));
}

void WaylandSaverForm::uncoverAll() {
    surfaces_.clear();
    pointerInside_ = false;
}

void WaylandSaverForm::outputAdded(Output& output) {
    if (shown_ && !inputLent_) cover(output);
}

void WaylandSaverForm::outputRemoved(Output& output) {
    surfaces_.remove_if([&](const auto& surface) { return &surface->output() == &output; });
}

void WaylandSaverForm::paint(OutputSurface& surface) {
    canvas_.restrictTo(&surface);
    application_.guard([&] { events_.FormPaint(canvas_); });
    canvas_.restrictTo(nullptr);
}

void WaylandSaverForm::commitDamage() {
    // A surface the compositor closed (its output went) is of no more use.
    surfaces_.remove_if([](const auto& surface) { return surface->closed(); });
    for (const auto& surface : surfaces_) surface->commit();
}

std::uint32_t WaylandSaverForm::framePeriodUs() const {
    std::uint32_t shortest = 0;
    for (const auto& surface : surfaces_) {
        const std::uint32_t period = surface->framePeriodUs();
        if (period > 0 && (shortest == 0 || period < shortest)) shortest = period;
    }
    return shortest;
}

bool WaylandSaverForm::ownsSurface(wl_surface* surface) const {
    return std::any_of(surfaces_.begin(), surfaces_.end(),
                       [surface](const auto& ours) { return ours->surface() == surface; });
}

void WaylandSaverForm::setIdleInhibited(bool inhibited) {
    idleInhibited_ = inhibited;
    for (const auto& surface : surfaces_) surface->setIdleInhibited(inhibited);
}

void WaylandSaverForm::setCursorHidden(bool hidden) {
    cursorHidden_ = hidden;
    applyCursor();
}

void WaylandSaverForm::applyCursor() {
    if (pointer_ == nullptr || !pointerInside_) return;
    if (cursorHidden_) {
        wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
        return;
    }
    if (cursorTheme_ == nullptr) cursorTheme_ = wl_cursor_theme_load(nullptr, 24, display_.shm());
    wl_cursor* cursor = cursorTheme_ != nullptr ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (cursor == nullptr || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    if (cursorSurface_ == nullptr) cursorSurface_ = wl_compositor_create_surface(display_.compositor());
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, static_cast<std::int32_t>(image->width),
                      static_cast<std::int32_t>(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, pointerSerial_, cursorSurface_, static_cast<std::int32_t>(image->hotspot_x),
                          static_cast<std::int32_t>(image->hotspot_y));
}

void WaylandSaverForm::setBounds(std::int32_t, std::int32_t, std::int32_t width, std::int32_t height) {
    // The surfaces take their outputs' sizes; only what the program reads changes.
    size_ = {std::max(width, 0), std::max(height, 0)};
}

void WaylandSaverForm::close() {
    if (!application_.closeGranted(events_)) return;
    uncoverAll();
    wl_display_flush(display_.display());
    application_.terminate();
}

void WaylandSaverForm::destroy() {
    if (created_) application_.guard([&] { events_.FormDestroy(); });
    created_ = false;
    display_.setListener(nullptr);
    uncoverAll();
    system_.releaseSaverLock();
    display_.roundtrip();
}

// Input: only what reaches one of our surfaces counts.

void WaylandSaverForm::keyPressed() {
    if (inputLent_) return;
    application_.guard([&] { events_.FormKeyDown(); });
}

void WaylandSaverForm::pointerEntered(std::uint32_t serial, wl_surface* surface) {
    pointerSerial_ = serial;
    pointerInside_ = ownsSurface(surface);
    applyCursor();
}

void WaylandSaverForm::pointerLeft() {
    pointerInside_ = false;
    leftButtonDown_ = false;
}

void WaylandSaverForm::pointerMoved() {
    if (!pointerInside_) return;
    application_.guard([&] { events_.FormMouseMove(); });
}

void WaylandSaverForm::buttonChanged(std::uint32_t button, bool pressed) {
    if (button != BTN_LEFT || !pointerInside_) return;
    if (pressed) {
        leftButtonDown_ = true;
        return;
    }
    if (!leftButtonDown_) return;
    leftButtonDown_ = false;
    application_.guard([&] { events_.FormClick(); });
}

} // namespace morravix::wayland
