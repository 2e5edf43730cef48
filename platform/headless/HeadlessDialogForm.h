// A dialog from its layout, in memory: control values by name, held to their ranges as
// the real controls hold them. Leaves out drawing, focus and keyboard navigation.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/Application.h"
#include "platform/Dialog.h"

namespace morravix::headless {

class HeadlessDialogForm final : public DialogForm {
public:
    // owner: the window the dialog is modal to, 0 for none.
    HeadlessDialogForm(Application& application, const DialogLayout& layout, DialogEvents& events,
                       NativeHandle owner);

    std::int32_t scrollPosition(std::string_view control) const override;
    void setScrollPosition(std::string_view control, std::int32_t position) override;
    bool checked(std::string_view control) const override;
    void setChecked(std::string_view control, bool value) override;
    std::int32_t radioIndex(std::string_view control) const override;
    void setRadioIndex(std::string_view control, std::int32_t index) override;
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, const std::string& text) override;
    void setPlaceholder(std::string_view control, const std::string& text) override;
    void close() override;

    // The placeholder an edit field was given; empty when none.
    std::string placeholder(std::string_view control) const;

    // What the user does: a button click goes to the handler under the error policy.
    void click(std::string_view button);
    const DialogLayout& layout() const { return layout_; }
    NativeHandle owner() const { return owner_; }
    DialogEvents& events() { return events_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

private:
    // The control of this name and kind; a name the layout lacks is a broken invariant.
    const ControlSpec& control(std::string_view name, ControlKind kind) const;

    Application& application_;
    DialogLayout layout_;
    DialogEvents& events_;
    NativeHandle owner_;
    bool visible_ = false;
    std::map<std::string, std::int32_t, std::less<>> integers_; // scroll positions, radio indices
    std::map<std::string, bool, std::less<>> checks_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, std::string, std::less<>> placeholders_;
};

} // namespace morravix::headless
