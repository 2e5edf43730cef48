// Dialog layouts as data: every control with its kind, caption, bounds, range and tab
// order (the order of the table). Each backend renders a layout with its own controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/Texts.h"

namespace morravix {

enum class ControlKind { GroupBox, Label, ScrollBar, CheckBox, Button, RadioGroup, Edit, Panel };

enum class TextAlign { Left, Center };

struct FontSpec {
    std::string_view family = {}; // UTF-8
    std::int32_t pixelHeight = 12;
    bool bold = false;
    bool italic = false;
};

// The face of the dialogs' texts: ＭＳ Ｐゴシック for Japanese; for English the face Windows
// gives English dialogs, "MS Shell Dlg 2", which the system maps onto an installed one (its
// Japanese face would draw a backslash as a yen sign).
std::string_view dialogFamily(Language language);

// Written as designated initializers; every member has a default, so an entry names only
// what it sets.
struct ControlSpec {
    std::string_view name = {};    // "SpeedSB"
    ControlKind kind = ControlKind::Label;
    std::string_view caption = {}; // UTF-8; a radio group's title
    std::string_view parent = {};  // empty: the form itself
    std::int32_t left = 0, top = 0, width = 0, height = 0; // relative to the parent's client area
    std::int32_t minimum = 0, maximum = 0, position = 0;   // scroll bars; position also the radio index
    std::vector<std::string_view> items = {};              // radio group choices
    std::int32_t columns = 1;                              // radio group
    bool isDefault = false;                                // the button Enter presses
    bool closesDialog = false;                             // a button that ends a modal box
    TextAlign align = TextAlign::Left;
    std::optional<FontSpec> font = {};                     // else the form's font
    bool loweredBevel = false;                             // panels
};

struct DialogLayout {
    std::string_view name = {};    // "MorravixPramSet"
    std::string_view caption = {}; // UTF-8
    std::int32_t clientWidth = 0, clientHeight = 0;
    std::optional<std::int32_t> left = {}, top = {}; // screen position; centred when not given
    FontSpec font = {};
    std::vector<ControlSpec> controls = {}; // in tab order, children after their group
};

const ControlSpec* findControl(const DialogLayout& layout, std::string_view name);

// A scroll bar's position held to its range.
std::int32_t clampScrollPosition(const ControlSpec& scrollBar, std::int32_t position);
// A radio group's index: above the last choice the last, below 0 none (-1).
std::int32_t clampRadioIndex(const ControlSpec& radioGroup, std::int32_t index);
// Where each of a radio group's choices sits, relative to the group's top-left corner: below
// the title, in equal cells filled column by column (the first choices down the first
// column).
std::vector<Rect> radioChoiceCells(const ControlSpec& radioGroup);

class DialogForm;

// The settings dialog's events, as the backend delivers them.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    // `form` is the dialog the backend made from the layout, not yet shown; it lives as long
    // as the handlers are called, so a handler may keep the reference.
    virtual void FormCreate(DialogForm& form) = 0;
    // A click of a button (or Enter on the default button).
    virtual void ButtonClick(std::string_view control) = 0;
};

// A dialog a backend made from a layout. Values are read from and written to the
// backend's controls at once; setters hold values to the control's range.
class DialogForm {
public:
    virtual ~DialogForm() = default;
    virtual std::int32_t scrollPosition(std::string_view control) const = 0;
    virtual void setScrollPosition(std::string_view control, std::int32_t position) = 0;
    virtual bool checked(std::string_view control) const = 0;
    virtual void setChecked(std::string_view control, bool value) = 0;
    virtual std::int32_t radioIndex(std::string_view control) const = 0;
    virtual void setRadioIndex(std::string_view control, std::int32_t index) = 0;
    // An edit's text in native path bytes (the edits hold paths); shown as pathForDisplay
    // reads them, so bytes that do not read as text may not come back the same.
    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, const std::string& text) = 0;
    // The grey text an empty edit field shows (UTF-8).
    virtual void setPlaceholder(std::string_view control, const std::string& text) = 0;
    // Closes the dialog; as the main window this ends the program.
    virtual void close() = 0;
};

struct FileDialogRequest {
    std::string filterDescription; // "Morravixスクリプト(*.mvs)"
    std::string filterPattern;     // "*.mvs"
    std::string fileName;          // where the dialog starts
};

} // namespace morravix
