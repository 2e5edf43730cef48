// A dialog of Qt widgets made from a layout table: the settings dialog as the main window,
// or a modal box. Widgets are made in the table's order, which is also their tab order.
// Leaves out what no layout asks for: resizing, menus, vertical scroll bars.
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Dialog.h"

class QButtonGroup;
class QWidget;
class QWindow;

namespace morravix::qt {

// Runs a handler under the application's error policy.
using Guard = std::function<void(const std::function<void()>&)>;

class LayoutDialog;

class QtDialogForm final : public DialogForm {
public:
    // events may be null (a box whose buttons only close it). onClose runs once when the
    // dialog closes: by a button that closes it, its close box, or close().
    QtDialogForm(const DialogLayout& layout, DialogEvents* events, QWidget* owner, Guard guard,
                 std::function<void()> onClose);
    ~QtDialogForm() override;
    QtDialogForm(const QtDialogForm&) = delete;
    QtDialogForm& operator=(const QtDialogForm&) = delete;

    QDialog& widget();
    // The widget made for a control of the table; nullptr for an unknown name.
    QWidget* control(std::string_view name) const;

    // Makes the dialog transient for and modal to a window of another program, centred over
    // `area`, its rectangle on the screen.
    void makeModalTo(std::uint64_t window, const Rect& area);
    void show();
    // Shows the box modally until it closes.
    void exec();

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

private:
    struct Control {
        const ControlSpec* entry = nullptr;
        QWidget* widget = nullptr;
        QButtonGroup* choices = nullptr; // radio groups
    };

    void createControl(const ControlSpec& entry);
    const Control& find(std::string_view name, ControlKind kind) const;
    void closed();

    const DialogLayout& layout_;
    DialogEvents* events_;
    Guard guard_;
    std::function<void()> onClose_;
    std::unique_ptr<QWindow> foreignOwner_; // outlives the dialog it owns
    std::unique_ptr<LayoutDialog> dialog_;
    std::map<std::string, Control, std::less<>> controls_;
    bool closed_ = false;
};

// The layout's font as Qt's: family, pixel height, weight, slant.
QFont fontFromSpec(const FontSpec& entry);

} // namespace morravix::qt
