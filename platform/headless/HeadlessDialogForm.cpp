/*
 * Keeps a dialog's state as plain values looked up by control name, one map for each type of
 * value. The constructor gives every control that holds a value its first entry, and the accessors
 * rely on that: they check name and kind through control(), then use the map entry without testing
 * that it was found. Closing and button clicks go out to the application and the event handler.
 */
#include "platform/headless/HeadlessDialogForm.h"

#include <cassert>

namespace morravix::headless {

HeadlessDialogForm::HeadlessDialogForm(Application& application, const DialogLayout& layout, DialogEvents& events,
                                       NativeHandle owner)
    : application_(application), layout_(layout), events_(events), owner_(owner) {
    for (const ControlSpec& entry : layout_.controls) {
        const std::string name(entry.name);
        switch (entry.kind) {
        case ControlKind::ScrollBar: integers_[name] = clampScrollPosition(entry, entry.position); break;
        case ControlKind::RadioGroup: integers_[name] = clampRadioIndex(entry, entry.position); break;
        case ControlKind::CheckBox: checks_[name] = false; break;
        case ControlKind::Edit: texts_[name] = std::string(entry.caption); break;
        default: break;
        }
    }
}

// The name must be in the layout with this kind. The check is an assert, so it is gone when NDEBUG
// is defined.
const ControlSpec& HeadlessDialogForm::control(std::string_view name, [[maybe_unused]] ControlKind kind) const {
    const ControlSpec* entry = findControl(layout_, name);
    assert(entry != nullptr && entry->kind == kind);
    return *entry;
}

std::int32_t HeadlessDialogForm::scrollPosition(std::string_view name) const {
    control(name, ControlKind::ScrollBar);
    return integers_.find(name)->second;
}

void HeadlessDialogForm::setScrollPosition(std::string_view name, std::int32_t position) {
    // The right side of the assignment is evaluated first, so the name is checked before the
    // iterator is used. Positions are clamped here as in the constructor, so a caller may read
    // back another number than it set.
    integers_.find(name)->second = clampScrollPosition(control(name, ControlKind::ScrollBar), position);
}

bool HeadlessDialogForm::checked(std::string_view name) const {
    control(name, ControlKind::CheckBox);
    return checks_.find(name)->second;
}

void HeadlessDialogForm::setChecked(std::string_view name, bool value) {
    control(name, ControlKind::CheckBox);
    checks_.find(name)->second = value;
}

std::int32_t HeadlessDialogForm::radioIndex(std::string_view name) const {
    control(name, ControlKind::RadioGroup);
    return integers_.find(name)->second;
}

void HeadlessDialogForm::setRadioIndex(std::string_view name, std::int32_t index) {
    integers_.find(name)->second = clampRadioIndex(control(name, ControlKind::RadioGroup), index);
}

std::string HeadlessDialogForm::text(std::string_view name) const {
    control(name, ControlKind::Edit);
    return texts_.find(name)->second;
}

void HeadlessDialogForm::setText(std::string_view name, const std::string& value) {
    control(name, ControlKind::Edit);
    texts_.find(name)->second = value;
}

void HeadlessDialogForm::setPlaceholder(std::string_view name, const std::string& text) {
    control(name, ControlKind::Edit);
    placeholders_.insert_or_assign(std::string(name), text);
}

std::string HeadlessDialogForm::placeholder(std::string_view name) const {
    control(name, ControlKind::Edit);
    // Placeholders get no entry in the constructor, so a missing one is normal here, unlike in the
    // other maps.
    const auto found = placeholders_.find(name);
    return found == placeholders_.end() ? std::string() : found->second;
}

// Asks no close query, unlike the saver form, and leaves the values readable.
void HeadlessDialogForm::close() {
    visible_ = false;
    application_.terminate();
}

void HeadlessDialogForm::click(std::string_view button) {
    control(button, ControlKind::Button);
    application_.guard([&] { events_.ButtonClick(button); });
}

} // namespace morravix::headless
