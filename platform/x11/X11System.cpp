// System over Xlib. Every request that names a window from outside goes through the
// connection's error trap, so a vanished window reads as absent.
#include "platform/x11/X11System.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/ImageLoader.h"
#include "platform/x11/X11Pixels.h"
#include "platform/x11/XScreenSaverPrefs.h"

namespace morravix::x11 {

X11System::X11System(X11Display& connection, qt::QtUi& qt, std::vector<std::string> arguments)
    : PosixSystem(std::move(arguments)), connection_(connection), qt_(qt), loaderPlaces_(imageLoaderPlaces()) {}

X11System::~X11System() {
    if (lockOwner_ != 0) XDestroyWindow(connection_.display(), lockOwner_);
}

Atom X11System::lockSelection() {
    const std::string name = "MORRAVIX_SAVER_S" + std::to_string(connection_.screen());
    return connection_.atom(name.c_str());
}

bool X11System::fullScreenSaverExists() {
    Display* display = connection_.display();
    const Window owner = XGetSelectionOwner(display, lockSelection());
    if (owner != None && owner != lockOwner_) return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, connection_.root(), &root, &parent, &children, &count) == 0) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint) != 0) {
            found = hint.res_class != nullptr && std::strcmp(hint.res_class, kSaverWindowClass) == 0;
            if (hint.res_name != nullptr) XFree(hint.res_name);
            if (hint.res_class != nullptr) XFree(hint.res_class);
        }
    }
    if (children != nullptr) XFree(children);
    connection_.failedSinceLastCheck(); // a child that vanished meanwhile is simply not it
    return found;
}

bool X11System::claimFullScreenSaver() {
    Display* display = connection_.display();
    if (lockOwner_ == 0) lockOwner_ = XCreateSimpleWindow(display, connection_.root(), 0, 0, 1, 1, 0, 0, 0);
    // With the server grabbed no other client runs between the test and the claim, so two
    // savers started at the same instant cannot both find the place free.
    XGrabServer(display);
    const bool taken = fullScreenSaverExists();
    if (!taken) XSetSelectionOwner(display, lockSelection(), lockOwner_, CurrentTime);
    XUngrabServer(display);
    XSync(display, False);
    return !taken && XGetSelectionOwner(display, lockSelection()) == lockOwner_;
}

NativeHandle X11System::lentWindow() {
    const std::vector<std::string>& arguments = argumentList();
    // xscreensaver-settings names its preview window on the command line.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--window-id" && arguments[i] != "-window-id") continue;
        if (const std::optional<Window> window = parseWindowId(arguments[i + 1])) return static_cast<NativeHandle>(*window);
    }
    if (const char* text = std::getenv("XSCREENSAVER_WINDOW")) {
        // Named but gone: the saver still belongs to the host, and ends when it finds no window.
        if (const std::optional<Window> window = parseWindowId(text)) return static_cast<NativeHandle>(*window);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-root" || arguments[i] == "--root") return static_cast<NativeHandle>(connection_.root());
    }
    return 0;
}

// The root window spans every monitor, and its origin is the screen's.
Rect X11System::screenRect() {
    Display* display = connection_.display();
    return {0, 0, DisplayWidth(display, connection_.screen()), DisplayHeight(display, connection_.screen())};
}

Drawable X11System::snapshotSource(unsigned& width, unsigned& height, bool& isWindow) {
    Display* display = connection_.display();
    const Rect screen = screenRect();
    width = static_cast<unsigned>(screen.width());
    height = static_cast<unsigned>(screen.height());
    isWindow = true;
    const Window host = connection_.xscreensaverWindow();
    if (host == 0) return connection_.root();

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Pixmap screenshot = None;
    if (XGetWindowProperty(display, host, connection_.atom("_SCREENSAVER_SCREENSHOT"), 0, 1, False, XA_PIXMAP,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_PIXMAP && format == 32 && items == 1) screenshot = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    Window geometryRoot = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    if (screenshot == None ||
        XGetGeometry(display, screenshot, &geometryRoot, &x, &y, &width, &height, &border, &depth) == 0 ||
        depth != static_cast<unsigned>(DefaultDepth(display, connection_.screen())) || connection_.failedSinceLastCheck()) {
        width = static_cast<unsigned>(screen.width());
        height = static_cast<unsigned>(screen.height());
        return connection_.root();
    }
    isWindow = false;
    return screenshot;
}

Bitmap X11System::snapshotScreen() {
    // A lent window is xscreensaver's: the desktop is what its own image hacks would show.
    if (lentWindow() != 0) return hostDesktopImage();
    return grabScreen();
}

Bitmap X11System::grabScreen() {
    const Rect screen = screenRect();
    Bitmap snapshot(screen.width(), screen.height());
    if (snapshot.empty()) return snapshot;
    unsigned width = 0, height = 0;
    bool isWindow = true;
    const Drawable source = snapshotSource(width, height, isWindow);
    copyDrawable(source, std::min(width, static_cast<unsigned>(screen.width())),
                 std::min(height, static_cast<unsigned>(screen.height())), isWindow, snapshot);
    return snapshot;
}

void X11System::copyDrawable(Drawable source, unsigned width, unsigned height, bool isWindow, Bitmap& snapshot) {
    Display* display = connection_.display();
    // A pixmap's image carries no visual; its pixels are in the screen's own layout.
    Visual* visual = DefaultVisual(display, connection_.screen());
    const int depth = DefaultDepth(display, connection_.screen());
    const auto copyOut = [&](XImage& image) {
        ColourMasks masks{image.red_mask, image.green_mask, image.blue_mask};
        if (!isWindow || masks.red == 0) masks = ColourMasks::of(visual);
        copyImageToBitmap(image, masks, snapshot);
    };
    // Shared memory spares the socket a screenful of pixels.
    SharedImage shared(connection_, visual, depth, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                       true);
    if (shared.attached() && XShmGetImage(display, source, &shared.image(), 0, 0, AllPlanes) &&
        !connection_.failedSinceLastCheck()) {
        copyOut(shared.image());
        return;
    }
    XImage* image = XGetImage(display, source, 0, 0, width, height, AllPlanes, ZPixmap);
    connection_.failedSinceLastCheck();
    if (image == nullptr) return;
    copyOut(*image);
    XDestroyImage(image);
}

Bitmap X11System::hostDesktopImage() {
    const char* home = std::getenv("HOME");
    const ImagePreferences preferences = loadImagePreferences(
        home != nullptr && *home != '\0' ? std::optional<std::string>(std::string(home) + "/.xscreensaver") : std::nullopt,
        {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver"});
    const Rect screen = screenRect();
    Bitmap picture(screen.width(), screen.height()); // black
    if (!preferences.anyImageAllowed() || picture.empty()) return picture;
    // The loader cannot serve the root window: it would wait for it to be raised.
    const std::optional<std::string> loader = installedImageLoader(loaderPlaces_);
    if (loader && static_cast<Window>(lentWindow()) != connection_.root() && runImageLoader(*loader, picture)) {
        return picture;
    }
    if (preferences.grabDesktopImages) return grabScreen();
    return Bitmap(screen.width(), screen.height());
}

bool X11System::runImageLoader(const std::string& loader, Bitmap& picture) {
    Display* display = connection_.display();
    const auto window = static_cast<Window>(lentWindow());
    // The loader fits its picture to the window's size: on a pixmap of another size it lands
    // elsewhere than the image hacks show it.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || connection_.failedSinceLastCheck() ||
        attributes.width <= 0 || attributes.height <= 0) {
        return false;
    }
    const auto width = static_cast<unsigned>(attributes.width);
    const auto height = static_cast<unsigned>(attributes.height);
    const Pixmap pixmap = XCreatePixmap(display, connection_.root(), width, height,
                                        static_cast<unsigned>(DefaultDepth(display, connection_.screen())));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, connection_.screen()));
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XFreeGC(display, gc);
    // The loader is another client: the pixmap must exist on the server before it starts.
    XSync(display, False);
    const bool drawn = runLoaderProgram(loader, DisplayString(display), window, pixmap);
    if (drawn) {
        // Only where the loader says its picture lies; the rest stays black.
        Rect image = loadedImageRect(connection_, window, {attributes.width, attributes.height});
        image.right = std::min(image.right, picture.width());
        image.bottom = std::min(image.bottom, picture.height());
        if (image.width() > 0 && image.height() > 0) {
            Bitmap drawing(attributes.width, attributes.height);
            copyDrawable(pixmap, width, height, false, drawing);
            for (std::int32_t y = image.top; y < image.bottom; ++y) {
                std::copy(drawing.row(y) + image.left, drawing.row(y) + image.right, picture.row(y) + image.left);
            }
        }
    }
    XFreePixmap(display, pixmap);
    connection_.failedSinceLastCheck();
    return drawn;
}

void X11System::setScreenSaverRunning(bool running) {
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(connection_.display(), &eventBase, &errorBase)) return;
    // The suspension belongs to our connection: the server lifts it if we die.
    XScreenSaverSuspend(connection_.display(), running ? True : False);
    XFlush(connection_.display());
}

void X11System::showErrorBox(const std::string& caption, const std::string& message) {
    if (listener() != nullptr) listener()->modalStarts();
    qt_.errorBox(caption, message);
    if (listener() != nullptr) listener()->modalEnds();
}

} // namespace morravix::x11
