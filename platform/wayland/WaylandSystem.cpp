// The lock file is flock()ed: the lock goes with the process, so a saver that crashed
// leaves nothing behind that stops the next one.
#include "platform/wayland/WaylandSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/wayland/Snapshot.h"

namespace morravix::wayland {

namespace {

int openLock(const std::string& path) {
    if (path.empty()) return -1;
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

std::string saverLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = display != nullptr && display[0] != '\0' ? display : "wayland-0";
    // An absolute socket path names the session too; its slashes may not be in a file name.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return std::string(runtime) + "/morravix-" + name + ".lock";
}

WaylandSystem::WaylandSystem(WaylandDisplay& display, x11::QtUi& qt, std::vector<std::string> arguments)
    : display_(display), qt_(qt), common_(nullptr, qt, std::move(arguments)) {}

WaylandSystem::~WaylandSystem() { releaseSaverLock(); }

bool WaylandSystem::takeSaverLock() {
    if (lockFd_ >= 0) return true;
    const int fd = openLock(saverLockPath());
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void WaylandSystem::releaseSaverLock() {
    if (lockFd_ < 0) return;
    ::close(lockFd_); // closing the only descriptor lifts the lock
    lockFd_ = -1;
}

bool WaylandSystem::fullScreenSaverExists() {
    if (lockFd_ >= 0) return true;
    const int fd = openLock(saverLockPath());
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The saver's canvas starts at the layout's top-left corner, in physical pixels; the saver
// form places each output's surface in it.
Rect WaylandSystem::screenRect() {
    const Size size = display_.canvasLayout().size;
    return {0, 0, size.width, size.height};
}

Bitmap WaylandSystem::snapshotScreen() { return takeSnapshot(display_); }

void WaylandSystem::setScreenSaverRunning(bool running) {
    if (listener_ != nullptr) listener_->screenSaverRunningChanged(running);
}

std::int32_t WaylandSystem::showCursor(bool show) {
    cursorCount_ += show ? 1 : -1;
    if (listener_ != nullptr) listener_->cursorCountChanged(cursorCount_);
    return cursorCount_;
}

void WaylandSystem::showErrorBox(const std::string& caption, const std::string& message) {
    if (listener_ != nullptr) listener_->modalStarts();
    qt_.errorBox(caption, message);
    if (listener_ != nullptr) listener_->modalEnds();
}

} // namespace morravix::wayland
