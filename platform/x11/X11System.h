// The System interface over Xlib: clock, screen snapshot, the server's own screen saver
// (MIT-SCREEN-SAVER), the cursor count, the single-instance test and the error box.
// Leaves out the registry and provider libraries: Linux has neither, locking is the
// screen locker's job.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/x11/QtUi.h"
#include "platform/x11/X11Display.h"

namespace morravix::x11 {

// What the saver window must hear from the system.
class SystemListener {
public:
    virtual ~SystemListener() = default;
    virtual void cursorCountChanged(std::int32_t count) = 0;
    // A box is about to take the user's input, and has given it back.
    virtual void modalStarts() = 0;
    virtual void modalEnds() = 0;
};

class X11System final : public System {
public:
    // connection may be null: then the error box writes to standard error and the screen is empty.
    X11System(X11Display* connection, QtUi& qt, std::vector<std::string> arguments);

    void setListener(SystemListener* listener) { listener_ = listener; }
    std::int32_t cursorCount() const { return cursorCount_; }
    bool screenSaverSuspended() const { return suspended_; }

    std::uint32_t clockMs() override;
    std::uint32_t clockSeed() override;
    bool fullScreenSaverExists() override;
    Rect screenRect() override;
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override;
    std::int32_t showCursor(bool show) override;
    RegistryDword readUserDword(const std::string& key, const std::string& value) override;
    std::string systemDirectory() override;
    std::unique_ptr<Library> loadLibrary(const std::string& fullPath) override;
    std::vector<std::string> arguments() override;
    std::string executablePath() override;
    void showErrorBox(const std::string& caption, const std::string& message) override;

private:
    // The drawable the snapshot comes from: xscreensaver's screenshot of the desktop when
    // it left one on its window, else the root window.
    Drawable snapshotSource(unsigned& width, unsigned& height, bool& isWindow);

    X11Display* connection_;
    QtUi& qt_;
    std::vector<std::string> arguments_;
    SystemListener* listener_ = nullptr;
    std::int32_t cursorCount_ = 0;
    bool suspended_ = false;
};

} // namespace morravix::x11
