// The System interface on Wayland: the snapshot of the outputs, the layout as the screen,
// the screen-saver-running state (an idle inhibitor on the saver's surfaces), single
// instance by a lock file and the error box (Qt); the rest is PosixSystem's. Leaves out
// locking, as on X11: that is the screen locker's job.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/PosixSystem.h"
#include "platform/qt/QtUi.h"
#include "platform/wayland/WaylandDisplay.h"

namespace morravix::wayland {

// What the saver window must hear from the system besides what every Linux system tells.
class WaylandSystemListener {
public:
    virtual ~WaylandSystemListener() = default;
    virtual void screenSaverRunningChanged(bool running) = 0;
};

class WaylandSystem final : public posix::PosixSystem {
public:
    WaylandSystem(WaylandDisplay& display, qt::QtUi& qt, std::vector<std::string> arguments);
    ~WaylandSystem() override;

    void setRunningListener(WaylandSystemListener* listener) { runningListener_ = listener; }

    // The lock that marks a running full-screen saver of this session; false when another
    // process holds it or there is no place for it.
    bool takeSaverLock();
    void releaseSaverLock();

    bool fullScreenSaverExists() override;
    Rect screenRect() override;
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override;
    void showErrorBox(const std::string& caption, const std::string& message) override;

private:
    WaylandDisplay& display_;
    qt::QtUi& qt_;
    WaylandSystemListener* runningListener_ = nullptr;
    int lockFd_ = -1;
};

// $XDG_RUNTIME_DIR/morravix-<display>.lock, one per compositor session; empty when
// XDG_RUNTIME_DIR is unset or not absolute.
std::string saverLockPath();

} // namespace morravix::wayland
