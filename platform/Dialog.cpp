/*
 * Answers questions about a dialog layout from its data alone: which control bears a name, which
 * values it may hold, where radio choices sit; no state is kept.
 */
#include "platform/Dialog.h"

#include <algorithm>

namespace morravix {

namespace {

// A radio group's title takes the top; its choices keep clear of the frame at each side and
// at the bottom.
constexpr std::int32_t kRadioTitleHeight = 14;
constexpr std::int32_t kRadioMargin = 8;
constexpr std::int32_t kRadioBottomMargin = 2;

} // namespace

std::string_view dialogFamily(Language language) {
    return language == Language::Japanese ? "ＭＳ Ｐゴシック" : "MS Shell Dlg 2";
}

// The first match wins. The pointer leads into layout.controls, so it lasts only while that vector
// is unchanged.
const ControlSpec* findControl(const DialogLayout& layout, std::string_view name) {
    for (const auto& control : layout.controls) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

// std::clamp requires minimum <= maximum; with the default 0 and 0 every position becomes 0.
std::int32_t clampScrollPosition(const ControlSpec& scrollBar, std::int32_t position) {
    return std::clamp(position, scrollBar.minimum, scrollBar.maximum);
}

std::int32_t clampRadioIndex(const ControlSpec& radioGroup, std::int32_t index) {
    const auto last = static_cast<std::int32_t>(radioGroup.items.size()) - 1;
    // Without choices last is -1, so index 0 also gives -1.
    if (index > last) return last;
    if (index < 0) return -1;
    return index;
}

std::vector<Rect> radioChoiceCells(const ControlSpec& radioGroup) {
    const auto count = static_cast<std::int32_t>(radioGroup.items.size());
    const std::int32_t columns = std::max(radioGroup.columns, 1);
    // Rounded up: 5 choices in 2 columns give 3 rows, leaving 2 for the second column. At least 1,
    // as cellHeight divides by it even when there are no choices.
    const std::int32_t rows = std::max((count + columns - 1) / columns, 1);
    const std::int32_t cellWidth = (radioGroup.width - 2 * kRadioMargin) / columns;
    const std::int32_t cellHeight = std::max((radioGroup.height - kRadioTitleHeight - kRadioBottomMargin) / rows, 1);
    std::vector<Rect> cells;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t left = kRadioMargin + (i / rows) * cellWidth;
        const std::int32_t top = kRadioTitleHeight + (i % rows) * cellHeight;
        cells.push_back({left, top, left + cellWidth, top + cellHeight});
    }
    return cells;
}

} // namespace morravix
