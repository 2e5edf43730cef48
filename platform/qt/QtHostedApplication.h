// What the X11 and Wayland applications share: the Qt dialogs of QtDialogHost (the settings
// dialog, the modal box, the file-open dialog), the saver window's part in the system's
// notices, the signal pipe's place in the loop, and when to read the display's socket.
// Each backend adds its saver window and its connection's read and wait. Qt stays out of
// this header: Xlib's macros would break Qt's headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Application.h"
#include "platform/posix/PosixSystem.h"
#include "platform/qt/HostedSaverForm.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUi.h"

namespace morravix::qt {

class QtDialogForm;

class QtHostedApplication : public Application, protected posix::SystemListener {
public:
    QtHostedApplication(System& system, QtUi& qt);

    // Takes in a SIGTERM or SIGINT that came while the loop was not running.
    bool stopRequested() override;
    SaverForm& createSaverForm(SaverFormEvents& events) final;
    DialogForm& createDialogForm(const DialogLayout& layout, DialogEvents& events, NativeHandle owner) override;
    void runModalBox(const DialogLayout& layout) override;
    std::optional<std::string> runOpenFileDialog(const FileDialogRequest& request) override;

    // The settings dialog, when one was made.
    QtDialogForm* dialogForm() { return dialogs_.dialog(); }

protected:
    // The backend's saver window, made and created; and the one made, if any.
    virtual HostedSaverForm& openSaverForm(SaverFormEvents& events) = 0;
    virtual HostedSaverForm* saverForm() const = 0;
    // Runs one event of the display connection; false when none was waiting.
    virtual bool dispatchConnection() = 0;
    // Waits for the display connection or the signal pipe, at most timeoutMs.
    virtual void waitOnConnection(std::optional<std::uint32_t> timeoutMs) = 0;

    // A read that finds nothing costs a system call on every pass of the loop, so the
    // socket is read once after a wait that saw it readable; a loop that never waits still
    // reads every other pass.
    bool socketWorthReading();
    void setSocketReadable(bool readable) { socketMayHaveData_ = readable; }
    // The loop's timeout as poll() takes it: -1 waits for ever.
    static int pollTimeout(std::optional<std::uint32_t> timeoutMs);

    bool hasMainForm() const override;
    void showMainForm() override;
    bool processOneMessage() override;
    void waitForMessage(std::optional<std::uint32_t> timeoutMs) override;
    void destroyForms() override;

    void cursorCountChanged(std::int32_t count) override;
    void modalStarts() override;
    void modalEnds() override;

private:
    QtDialogHost dialogs_;
    bool socketMayHaveData_ = true;
};

} // namespace morravix::qt
