// The Application interface on X11: the Xlib event loop with the saver window, and the
// Qt dialogs of QtDialogHost (the settings dialog, the modal box, the file-open dialog).
// Leaves out forms of other kinds: the program never makes any. Qt stays out of this
// header and its source: Xlib's macros would break Qt's headers.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "platform/Application.h"
#include "platform/x11/QtDialogHost.h"
#include "platform/x11/QtUi.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11SaverForm.h"
#include "platform/x11/X11System.h"

namespace morravix::x11 {

class X11DialogForm;

class X11Application final : public Application, private SystemListener {
public:
    // connection may be null: then only the dialogs work (Qt on its own platform).
    X11Application(X11System& system, X11Display* connection, QtUi& qt);
    ~X11Application() override;

    NativeHandle applicationWindow() const override { return applicationWindow_; }
    // Takes in a SIGTERM or SIGINT that came while the loop was not running.
    bool stopRequested() override;
    void showWindow(NativeHandle window, bool show) override;
    Rect windowRect(NativeHandle window) override;
    bool windowExists(NativeHandle window) override;
    SaverForm& createSaverForm(SaverFormEvents& events) override;
    DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) override;
    void runModalBox(const DialogLayout& layout) override;
    std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request) override;

    // The settings dialog, when one was made.
    X11DialogForm* dialogForm() { return dialogs_.dialog(); }

protected:
    bool hasMainForm() const override;
    void showMainForm() override;
    bool processOneMessage() override;
    void waitForMessage(std::optional<std::uint32_t> timeoutMs) override;
    void destroyForms() override;

private:
    void cursorCountChanged(std::int32_t count) override;
    void modalStarts() override;
    void modalEnds() override;

    X11System& x11System_;
    X11Display* connection_;
    Window applicationWindow_ = 0;
    std::unique_ptr<X11SaverForm> saver_;
    QtDialogHost dialogs_;
    bool socketMayHaveData_ = true; // the X socket is worth a read
};

} // namespace morravix::x11
