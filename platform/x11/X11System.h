// The System interface over Xlib: screen snapshot, the server's own screen saver
// (MIT-SCREEN-SAVER), the single-instance test with its selection lock, the window
// xscreensaver lends, and the error box; the rest is PosixSystem's. Leaves out locking:
// that is the screen locker's job.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/posix/PosixSystem.h"
#include "platform/qt/QtUi.h"
#include "platform/x11/X11Display.h"

namespace morravix::x11 {

class X11System final : public posix::PosixSystem {
public:
    X11System(X11Display& connection, qt::QtUi& qt, std::vector<std::string> arguments);
    ~X11System() override;

    // Where xscreensaver's image loader is looked for (a test names its own places).
    void setImageLoaderPlaces(std::vector<std::string> places) { loaderPlaces_ = std::move(places); }

    bool fullScreenSaverExists() override;
    bool claimFullScreenSaver() override;
    // --window-id ID, else XSCREENSAVER_WINDOW, else the root window for -root or --root
    // (xscreensaver's ways of lending a window).
    NativeHandle lentWindow() override;
    Rect screenRect() override;
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override;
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

    X11Display& connection_;
    qt::QtUi& qt_;
    Window lockOwner_ = 0; // owns the lock selection while this run is the full-screen saver
    std::vector<std::string> loaderPlaces_;
};

} // namespace morravix::x11
