#include "platform/Dialog.h"

#include <algorithm>

namespace morravix {

const ControlSpec* findControl(const DialogLayout& layout, std::string_view name) {
    for (const auto& control : layout.controls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

std::int32_t clampScrollPosition(const ControlSpec& scrollBar, std::int32_t position) {
    return std::clamp(position, scrollBar.minimum, scrollBar.maximum);
}

std::int32_t clampRadioIndex(const ControlSpec& radioGroup, std::int32_t index) {
    const auto last = static_cast<std::int32_t>(radioGroup.items.size()) - 1;
    if (index > last) return last;
    if (index < 0) return -1;
    return index;
}

} // namespace morravix
