// The System interface over Xlib: clock, screen snapshot, the server's own screen saver
// (MIT-SCREEN-SAVER), the cursor count, the single-instance test with its selection lock,
// the window xscreensaver lends, and the error box.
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
    ~X11System() override;
    X11System(const X11System&) = delete;
    X11System& operator=(const X11System&) = delete;

    void setListener(SystemListener* listener) { listener_ = listener; }
    // Where xscreensaver's image loader is looked for (a test names its own places).
    void setImageLoaderPlaces(std::vector<std::string> places) { loaderPlaces_ = std::move(places); }
    std::int32_t cursorCount() const { return cursorCount_; }

    std::uint32_t clockMs() override;
    std::uint32_t clockSeed() override;
    bool fullScreenSaverExists() override;
    bool claimFullScreenSaver() override;
    // --window-id ID, else XSCREENSAVER_WINDOW, else the root window for -root or --root
    // (xscreensaver's ways of lending a window).
    NativeHandle lentWindow() override;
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

    // The selection whose owner is the running full-screen saver of this screen.
    Atom lockSelection();
    // The screen as it is now (or as xscreensaver's screenshot has it).
    Bitmap grabScreen();
    // What xscreensaver's image hacks would show: its loader's picture, else the screenshot
    // when its preferences allow grabbing the desktop, else black.
    Bitmap hostDesktopImage();
    // The loader's picture for the lent window as the image hacks show it there: drawn on a
    // pixmap of the window's size, its rectangle into the same place of `picture` (black);
    // false when it drew none.
    bool runImageLoader(const std::string& loader, Bitmap& picture);
    void copyDrawable(Drawable source, unsigned width, unsigned height, bool isWindow, Bitmap& snapshot);

    X11Display* connection_;
    QtUi& qt_;
    std::vector<std::string> arguments_;
    SystemListener* listener_ = nullptr;
    std::int32_t cursorCount_ = 0;
    Window lockOwner_ = 0; // owns the lock selection while this run is the full-screen saver
    std::vector<std::string> loaderPlaces_;
};

} // namespace morravix::x11
