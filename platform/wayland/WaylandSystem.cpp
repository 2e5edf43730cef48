// The lock file is flock()ed: the lock goes with the process, so a saver that crashed
// leaves nothing behind that stops the next one.
#include "platform/wayland/WaylandSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/wayland/Snapshot.h"
#include "runtime/native/posix/TrustedFolder.h"

namespace morravix::wayland {

namespace {

// In a folder that only the user and the system can change, as the settings are written.
int openLock(const std::string& path) {
    if (path.empty()) return -1;
    const native::FolderAndName where = native::splitPath(path);
    const int folder = native::openTrustedFolder(where.folder);
    if (folder < 0) return -1;
    const int fd = ::openat(folder, where.name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    ::close(folder);
    return fd;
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

WaylandSystem::WaylandSystem(WaylandDisplay& display, qt::QtUi& qt, std::vector<std::string> arguments)
    : PosixSystem(std::move(arguments)), display_(display), qt_(qt) {}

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
    if (runningListener_ != nullptr) runningListener_->screenSaverRunningChanged(running);
}

void WaylandSystem::showErrorBox(const std::string& caption, const std::string& message) {
    if (listener() != nullptr) listener()->modalStarts();
    qt_.errorBox(caption, message);
    if (listener() != nullptr) listener()->modalEnds();
}

} // namespace morravix::wayland
