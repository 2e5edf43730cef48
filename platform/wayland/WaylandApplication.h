// The Application interface on Wayland: a loop over the Wayland connection and the signal
// pipe with the saver window of WaylandSaverForm, and the Qt dialogs its base hosts (Qt
// on its own Wayland connection). Leaves out window handles: Wayland names no window to
// another client, so the application window is 0 and a handle shows nothing.
#pragma once

#include <memory>
#include <optional>

#include "platform/qt/QtHostedApplication.h"
#include "platform/qt/QtUi.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSaverForm.h"
#include "platform/wayland/WaylandSystem.h"

namespace morravix::wayland {

class WaylandApplication final : public qt::QtHostedApplication, private WaylandSystemListener {
public:
    WaylandApplication(WaylandSystem& system, WaylandDisplay& display, qt::QtUi& qt);
    ~WaylandApplication() override;

    // The compositor went away while the program ran (its exit code is then 1, as on X11).
    bool compositorLost() const { return compositorLost_; }

    NativeHandle applicationWindow() const override { return 0; }
    void showWindow(NativeHandle, bool) override {}
    Rect windowRect(NativeHandle) override { return {}; }
    // No client sees another's windows on Wayland: a /c:N host is never found.
    bool windowExists(NativeHandle) override { return false; }

protected:
    qt::HostedSaverForm& openSaverForm(SaverFormEvents& events) override;
    qt::HostedSaverForm* saverForm() const override { return saver_.get(); }
    bool dispatchConnection() override;
    void waitOnConnection(std::optional<std::uint32_t> timeoutMs) override;
    // What the frame callbacks the commits wait for tell.
    std::uint32_t refreshPeriodUs() override { return saver_ ? saver_->framePeriodUs() : 0; }

private:
    void screenSaverRunningChanged(bool running) override;
    // The compositor went away: nothing can show or end the saver, so the program ends.
    void connectionLost();

    WaylandSystem& waylandSystem_;
    WaylandDisplay& display_;
    std::unique_ptr<WaylandSaverForm> saver_;
    bool compositorLost_ = false;
};

} // namespace morravix::wayland
