// A dialog made of native controls from a layout table: the settings dialog as the main
// window, or a modal box. Controls are made in the table's order, which is the tab order.
// Leaves out what no layout asks for: resizing, menus, vertical scroll bars' own look.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Dialog.h"

namespace morravix::win32 {

class Win32DialogForm final : public DialogForm {
public:
    enum class Role { MainWindow, ModalBox };

    // events may be null (a box whose buttons only close it). onClose runs when the dialog
    // closes: by a button that closes it, its close box, or close(). A main window has a
    // button on the taskbar, as its owner, the hidden application window, has none.
    Win32DialogForm(Application& application, const DialogLayout& layout, DialogEvents* events, HWND owner,
                    Role role, std::function<void()> onClose);
    ~Win32DialogForm() override;
    Win32DialogForm(const Win32DialogForm&) = delete;
    Win32DialogForm& operator=(const Win32DialogForm&) = delete;

    HWND window() const { return window_; }
    void show();
    void destroy();

    std::int32_t scrollPosition(std::string_view control) const override;
    void setScrollPosition(std::string_view control, std::int32_t position) override;
    bool checked(std::string_view control) const override;
    void setChecked(std::string_view control, bool value) override;
    std::int32_t radioIndex(std::string_view control) const override;
    void setRadioIndex(std::string_view control, std::int32_t index) override;
    // Edit texts are paths and so bytes of the ANSI code page.
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, const std::string& text) override;
    void close() override;

private:
    struct Control {
        const ControlSpec* entry = nullptr;
        HWND window = nullptr;          // the group box of a radio group
        std::vector<HWND> choices;      // a radio group's buttons
        POINT origin{};                 // top-left in the dialog's client area
        HWND container = nullptr;       // where its children live
    };

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void createControl(const ControlSpec& entry);
    HFONT fontFor(const FontSpec& font);
    const Control* find(std::string_view name, ControlKind kind) const;
    void onScroll(HWND scrollBar, int request);
    void onButton(int id);

    Application& application_;
    const DialogLayout& layout_;
    DialogEvents* events_;
    std::function<void()> onClose_;
    HWND window_ = nullptr;
    std::vector<Control> controls_;     // in the table's order; id = index + kFirstId
    std::map<std::wstring, HFONT> fonts_;
    HWND lastFocus_ = nullptr;
    bool closed_ = false;
};

} // namespace morravix::win32
