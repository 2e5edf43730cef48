// The Application interface on Wayland: a loop over the Wayland connection and the signal
// pipe with the saver window of WaylandSaverForm, and the Qt dialogs of QtDialogHost (Qt
// on its own Wayland connection). Leaves out window handles: Wayland names no window to
// another client, so the application window is 0 and a handle shows nothing.
#pragma once

#include <memory>
#include <optional>

#include "platform/Application.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSaverForm.h"
#include "platform/wayland/WaylandSystem.h"
#include "platform/x11/QtDialogHost.h"
#include "platform/x11/QtUi.h"

namespace morravix::wayland {

class WaylandApplication final : public Application, private WaylandSystemListener {
public:
    WaylandApplication(WaylandSystem& system, WaylandDisplay& display, x11::QtUi& qt);
    ~WaylandApplication() override;

    // The compositor went away while the program ran (its exit code is then 1, as on X11).
    bool compositorLost() const { return compositorLost_; }

    NativeHandle applicationWindow() const override { return 0; }
    void showWindow(NativeHandle, bool) override {}
    Rect windowRect(NativeHandle) override { return {}; }
    // No client sees another's windows on Wayland: a /c:N host is never found.
    bool windowExists(NativeHandle) override { return false; }
    bool stopRequested() override;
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

private:
    void cursorCountChanged(std::int32_t count) override;
    void modalStarts() override;
    void modalEnds() override;
    void screenSaverRunningChanged(bool running) override;
    // The compositor went away: nothing can show or end the saver, so the program ends.
    void connectionLost();

    WaylandSystem& waylandSystem_;
    WaylandDisplay& display_;
    std::unique_ptr<WaylandSaverForm> saver_;
    x11::QtDialogHost dialogs_;
    bool socketMayHaveData_ = true; // the connection is worth a read
    bool compositorLost_ = false;
};

} // namespace morravix::wayland
