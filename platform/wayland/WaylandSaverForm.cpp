// The saver window over one surface per output, and the seat's input.
#include "platform/wayland/WaylandSaverForm.h"

#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-cursor.h>

#include <algorithm>

namespace morravix::wayland {

namespace {

// A surface that has not shown within this long is left to show when it can.
constexpr int kShowTimeoutMs = 2000;

WaylandSaverForm& formOf(void* data) { return *static_cast<WaylandSaverForm*>(data); }

// The keymap's descriptor belongs to the receiver and is closed at once, or each keymap sent would
// leave one open. Keys are not decoded: any press counts. libwayland aborts on an event whose
// entry is null, so events of no interest have empty handlers too.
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

// The canvas: every surface takes its part.

void WaylandCanvas::fillRect(const Rect& rect, Pixel colour) {
    for (const auto& surface : form_.surfaces()) {
        // With no restriction every surface gets the call with the same canvas coordinates; during
        // paint() only_ names the one surface being repainted.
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
    // The display must stop calling this form before its parts are torn down. destroy() may have
    // run already; clearing the empty list again does nothing.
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
    // The defaults go in first and are read back afterwards, because SetCreationParams may change
    // them: the size and the child style both come from what it leaves.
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
    // Set before FormCreate runs, so that destroy() sends the matching FormDestroy; the child path
    // above returns earlier and gets neither.
    created_ = true;
    application_.guard([&] { events_.FormCreate(*this); });
}

void WaylandSaverForm::show() {
    if (child_ || shown_) return;
    shown_ = true;
    // Taken once, before a surface exists: cover() places by this layout, also for outputs that
    // come or move later. The size the program reads becomes that of the whole canvas.
    layout_ = display_.canvasLayout();
    size_ = layout_.size;
    display_.setListener(this);
    // Called by hand, since the seat's first capabilities came while connecting, before this
    // listener was set; otherwise keyboard_ and pointer_ would stay null until a device changed.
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
        // A released pointer sends no leave event, so its state is reset here; a later pointer has
        // to enter a surface before it counts.
        pointerInside_ = false;
        leftButtonDown_ = false;
    }
}

void WaylandSaverForm::regainInput() {
    if (!inputLent_) return;
    // Cleared before coverAll(), whose wait runs handlers: outputAdded() and keyPressed() ignore
    // what comes while input is lent. Outputs that arrived meanwhile are covered now, as
    // coverAll() goes through the display's whole list.
    inputLent_ = false;
    coverAll();
}

void WaylandSaverForm::coverAll() {
    for (Output& output : display_.outputs()) {
        if (output.ready) cover(output);
    }
    // Waits up to 2000 ms and runs event handlers meanwhile. A closed surface counts as done,
    // since it can stay listed until commitDamage() and would otherwise use up the whole time.
    // With no surfaces the condition holds at once.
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
    // The destroy requests are only buffered; flushing sends them now instead of at some later
    // flush, so the saver does not keep covering the screen.
    wl_display_flush(display_.display());
}

void WaylandSaverForm::cover(Output& output) {
    for (const auto& surface : surfaces_) {
        if (&surface->output() == &output) return;
    }
    const Rect area = layout_.place(output);
    // The surface starts with the present idle state, because setIdleInhibited() reaches only the
    // surfaces that exist when it is called.
    surfaces_.push_back(std::make_unique<OutputSurface>(display_, static_cast<SurfaceOwner&>(*this), output, area, idleInhibited_));
}

void WaylandSaverForm::uncoverAll() {
    surfaces_.clear();
    pointerInside_ = false;
}

void WaylandSaverForm::outputAdded(Output& output) {
    if (shown_ && !inputLent_) cover(output);
}

void WaylandSaverForm::outputRemoved(Output& output) {
    // The surface has to go before this returns: globalRemove() erases the Output right
    // afterwards, and the surface refers to it.
    surfaces_.remove_if([&](const auto& surface) { return &surface->output() == &output; });
}

void WaylandSaverForm::outputMoved(Output& output) {
    // Its surface would show another part of the canvas now: a new one takes its place.
    outputRemoved(output);
    outputAdded(output);
}

void WaylandSaverForm::paint(OutputSurface& surface) {
    canvas_.restrictTo(&surface);
    application_.guard([&] { events_.FormPaint(canvas_); });
    // FormPaint draws on the whole canvas while one surface takes it. If the restriction stayed,
    // later drawing would reach that surface alone.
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
        // A period of 0 means none is known and is skipped: 16667, 0 and 6944 give 6944. The
        // result is 0 only when no surface has a period.
        if (period > 0 && (shortest == 0 || period < shortest)) shortest = period;
    }
    return shortest;
}

bool WaylandSaverForm::ownsSurface(wl_surface* surface) const {
    return std::any_of(surfaces_.begin(), surfaces_.end(),
                       [surface](const auto& ours) { return ours->surface() == surface; });
}

void WaylandSaverForm::setIdleInhibited(bool inhibited) {
    // Kept for the surfaces cover() makes later. In the Wayland protocol an idle inhibitor belongs
    // to a surface, so each one is told; without the manager sessionIdle_ is set instead.
    idleInhibited_ = inhibited;
    if (display_.idleInhibit() == nullptr) {
        sessionIdle_.set(inhibited);
        return;
    }
    for (const auto& surface : surfaces_) surface->setIdleInhibited(inhibited);
}

void WaylandSaverForm::setCursorHidden(bool hidden) {
    cursorHidden_ = hidden;
    applyCursor();
}

void WaylandSaverForm::applyCursor() {
    // Does nothing while the pointer is elsewhere: cursorHidden_ keeps the wish, and
    // pointerEntered() applies it.
    if (pointer_ == nullptr || !pointerInside_) return;
    if (cursorHidden_) {
        // A null surface hides the pointer. The serial has to be that of the latest enter event,
        // or the compositor ignores the request.
        wl_pointer_set_cursor(pointer_, pointerSerial_, nullptr, 0, 0);
        return;
    }
    if (cursorTheme_ == nullptr) cursorTheme_ = wl_cursor_theme_load(nullptr, 24, display_.shm());
    wl_cursor* cursor = cursorTheme_ != nullptr ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (cursor == nullptr || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    if (cursorSurface_ == nullptr) cursorSurface_ = wl_compositor_create_surface(display_.compositor());
    // The theme owns the image's buffer, so it has to live as long as the cursor surface uses it;
    // the destructor destroys the surface first. Only the first image is attached, so an animated
    // cursor stands still.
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
    // shown_ is still true and the roundtrip below runs handlers, so a listener left in place
    // could cover an output again. That roundtrip returns once the compositor has handled the
    // surfaces' removal.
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
    // A press followed by a leave is forgotten, so a release after the pointer comes back is no
    // click.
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
    // A click is a left press and its release without a leave between them; a release whose press
    // came before the pointer entered is ignored.
    if (!leftButtonDown_) return;
    leftButtonDown_ = false;
    application_.guard([&] { events_.FormClick(); });
}

} // namespace morravix::wayland
