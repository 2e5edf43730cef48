// The Application interface over the Win32 message loop: the hidden application window,
// the saver window, the settings dialog, the modal box and the file-open dialog.
// Leaves out forms of other kinds: the program never makes any.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "platform/Application.h"
#include "platform/win32/Win32DialogForm.h"
#include "platform/win32/Win32SaverForm.h"

namespace morravix::win32 {

class Win32Application final : public Application {
public:
    explicit Win32Application(System& system);
    ~Win32Application() override;

    NativeHandle applicationWindow() const override;
    void showWindow(NativeHandle window, bool show) override;
    Rect windowRect(NativeHandle window) override;
    bool windowExists(NativeHandle window) override;
    SaverForm& createSaverForm(SaverFormEvents& events) override;
    DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) override;
    void runModalBox(const DialogLayout& layout) override;
    std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request) override;

protected:
    bool hasMainForm() const override;
    void showMainForm() override;
    bool processOneMessage() override;
    void waitForMessage(std::optional<std::uint32_t> timeoutMs) override;
    void destroyForms() override;
    std::uint32_t refreshPeriodUs() override;

private:
    // The window that owns boxes and dialogs opened now: the main form, else ours.
    HWND currentOwner() const;

    HWND applicationWindow_ = nullptr;
    std::unique_ptr<Win32SaverForm> saver_;
    std::unique_ptr<Win32DialogForm> dialog_;
    bool finerTimer_ = false;
    std::optional<std::uint32_t> refreshPeriod_; // asked once, when the loop first needs it
};

} // namespace morravix::win32
