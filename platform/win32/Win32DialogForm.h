// A dialog made of native controls from a layout table: the settings dialog as the main
// window, or a modal box. Controls are made in the table's order, which is the tab order.
// The layout is in pixels at 96 dpi; every rectangle and font is scaled to the dpi of the
// monitor the dialog is on, again when it moves to another (WM_DPICHANGED).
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
    // HostedMainWindow: the main window, owned by a window of another program (the system's
    // screen-saver dialog), modal to it and centred over it.
    enum class Role { MainWindow, HostedMainWindow, ModalBox };

    // events may be null (a box whose buttons only close it). onClose runs when the dialog
    // closes: by a button that closes it, its close box, or close(). A main window has a
    // button on the taskbar, as its owner, the hidden application window, has none.
    Win32DialogForm(Application& application, const DialogLayout& layout, DialogEvents* events, HWND owner,
                    Role role, std::function<void()> onClose);
    ~Win32DialogForm() override;
    Win32DialogForm(const Win32DialogForm&) = delete;
    Win32DialogForm& operator=(const Win32DialogForm&) = delete;

    HWND window() const { return window_; }
    // The dots per inch the dialog is laid out for.
    UINT dpi() const { return dpi_; }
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
    void setPlaceholder(std::string_view control, const std::string& text) override;
    void close() override;

private:
    struct Control {
        const ControlSpec* entry = nullptr;
        HWND window = nullptr;          // the group box of a radio group
        std::vector<HWND> choices;      // a radio group's buttons
        POINT origin{};                 // top-left in the dialog's client area, at 96 dpi
        HWND container = nullptr;       // where its children live
    };

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void showProgramIcon();
    void createControls();
    void createControl(const ControlSpec& entry);
    // Puts every control at its rectangle and font for the present dpi.
    void placeControls();
    void placeWindow(HWND window, HWND container, RECT designRect);
    int scaled(int designPixels) const;
    HFONT fontFor(const FontSpec& font);
    void ownerTakesInput(bool takes);
    const Control* find(std::string_view name, ControlKind kind) const;
    void onScroll(HWND scrollBar, int request);
    void onButton(int id);

    Application& application_;
    const DialogLayout& layout_;
    DialogEvents* events_;
    std::function<void()> onClose_;
    HWND window_ = nullptr;
    HWND hostOwner_ = nullptr;          // the other program's window, disabled while we show
    UINT dpi_ = 96;
    std::vector<Control> controls_;     // in the table's order; id = index + kFirstId
    std::map<std::wstring, HFONT> fonts_; // for the present dpi
    HWND lastFocus_ = nullptr;
    bool closed_ = false;
};

} // namespace morravix::win32
