// A small X client the end-to-end tests drive: paints the root window with a known
// pattern, makes a host window for the preview, reads and sets the server's own screen
// saver, and lists the windows of a class.
//   pattern W H                  root background := the test pattern; prints nothing
//   host X Y W H                 maps a window, prints its id, keeps it until stdin closes
//   saver-timeout SECONDS        the server's screen-saver timeout
//   saver-state                  "on", "off" or "disabled"
//   windows CLASS                ids of the root's mapped children of that class, one a line
//   input-selected WINDOW|root   ids of the window's mapped children on which some client
//                                selects key or pointer events, one a line
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Every pixel differs from its neighbours and none is black, so a screenshot tells desktop
// pixels, black and anything drawn over them apart.
unsigned long patternPixel(int x, int y) {
    const auto r = static_cast<unsigned long>(x & 0xFF);
    const auto g = static_cast<unsigned long>(y & 0xFF);
    const auto b = static_cast<unsigned long>(0x80 | ((x >> 8) & 0x7) << 3 | ((y >> 8) & 0x7));
    return (r << 16) | (g << 8) | b;
}

int paintPattern(Display* display, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height));
    image->data = data.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            XPutPixel(image, x, y, patternPixel(x, y)); // the tests run on 24-bit TrueColor: 0xRRGGBB is the pixel
        }
    }
    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap); // the root keeps it as its background
    image->data = nullptr;
    XDestroyImage(image);
    XSync(display, False);
    return 0;
}

int hostWindow(Display* display, int x, int y, int width, int height) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, 0, 0x404040);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // placed exactly, with or without a window manager
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    std::cout << window << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return 0;
}

int saverState(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) == 0) return 2;
    const char* state = info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled";
    std::cout << state << std::endl;
    XFree(info);
    return 0;
}

int listWindows(Display* display, const char* wantedClass) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint) == 0) continue;
        if (hint.res_class != nullptr && std::strcmp(hint.res_class, wantedClass) == 0) std::cout << children[i] << "\n";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children != nullptr) XFree(children);
    return 0;
}

int listInputSelected(Display* display, Window window) {
    constexpr long kInput = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 2;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        if ((attributes.all_event_masks & kInput) != 0) std::cout << children[i] << "\n";
    }
    if (children != nullptr) XFree(children);
    return 0;
}

int usage() {
    std::cerr << "usage: x11_helper pattern W H | host X Y W H | saver-timeout S | saver-state | windows CLASS | input-selected WINDOW\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "x11_helper: no display\n";
        return 2;
    }
    const std::string command = argv[1];
    int result = 2;
    if (command == "pattern" && argc == 4) {
        result = paintPattern(display, std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (command == "host" && argc == 6) {
        result = hostWindow(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    } else if (command == "saver-timeout" && argc == 3) {
        XSetScreenSaver(display, std::atoi(argv[2]), 0, DontPreferBlanking, AllowExposures);
        XSync(display, False);
        result = 0;
    } else if (command == "saver-state" && argc == 2) {
        result = saverState(display);
    } else if (command == "input-selected" && argc == 3) {
        const std::string which = argv[2];
        result = listInputSelected(display, which == "root" ? DefaultRootWindow(display)
                                                            : static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    } else if (command == "windows" && argc == 3) {
        result = listWindows(display, argv[2]);
    } else {
        result = usage();
    }
    XCloseDisplay(display);
    return result;
}
