// The System interface on Wayland: the snapshot of the outputs, the layout as the screen,
// the screen-saver-running state (an idle inhibitor on the saver's surfaces), the cursor
// count, single instance by a lock file and the error box (Qt). Leaves out the registry
// and provider libraries, as on X11: locking is the screen locker's job.
#pragma once

#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/x11/QtUi.h"
#include "platform/x11/X11System.h"

namespace morravix::wayland {

// What the saver window must hear from the system.
class WaylandSystemListener : public x11::SystemListener {
public:
    virtual void screenSaverRunningChanged(bool running) = 0;
};

class WaylandSystem final : public System {
public:
    WaylandSystem(WaylandDisplay& display, x11::QtUi& qt, std::vector<std::string> arguments);
    ~WaylandSystem() override;
    WaylandSystem(const WaylandSystem&) = delete;
    WaylandSystem& operator=(const WaylandSystem&) = delete;

    void setListener(WaylandSystemListener* listener) { listener_ = listener; }

    // The lock that marks a running full-screen saver of this session; false when another
    // process holds it or there is no place for it.
    bool takeSaverLock();
    void releaseSaverLock();

    std::uint32_t clockMs() override { return common_.clockMs(); }
    std::uint32_t clockSeed() override { return common_.clockSeed(); }
    bool fullScreenSaverExists() override;
    Rect screenRect() override;
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override;
    std::int32_t showCursor(bool show) override;
    RegistryDword readUserDword(const std::string& key, const std::string& value) override {
        return common_.readUserDword(key, value);
    }
    std::string systemDirectory() override { return common_.systemDirectory(); }
    std::unique_ptr<Library> loadLibrary(const std::string& fullPath) override { return common_.loadLibrary(fullPath); }
    std::vector<std::string> arguments() override { return common_.arguments(); }
    std::string executablePath() override { return common_.executablePath(); }
    void showErrorBox(const std::string& caption, const std::string& message) override;

private:
    WaylandDisplay& display_;
    x11::QtUi& qt_;
    // What does not depend on the display is the X11 backend's (with no X connection).
    x11::X11System common_;
    WaylandSystemListener* listener_ = nullptr;
    std::int32_t cursorCount_ = 0;
    int lockFd_ = -1;
};

// $XDG_RUNTIME_DIR/morravix-<display>.lock, one per compositor session; empty when
// XDG_RUNTIME_DIR is unset or not absolute.
std::string saverLockPath();

} // namespace morravix::wayland
