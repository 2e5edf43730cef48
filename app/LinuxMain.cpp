// The entry of the Linux saver: the Wayland System and Application when the session is a
// Wayland one whose compositor offers layer-shell, else the X11 ones (a plain X session,
// XWayland, or xscreensaver lending its X window); then the portable program.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MorravixMain.h"
#include "runtime/Errors.h"
#include "runtime/Texts.h"
#include "platform/x11/QtUi.h"
#include "platform/x11/X11Application.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11System.h"
#ifdef MORRAVIX_WAYLAND
#include "platform/wayland/WaylandApplication.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSystem.h"
#endif

namespace {

using namespace morravix;

int runGuarded(Application& application, System& system) {
    try {
        return MorravixMain(application, system);
    } catch (const Error& error) {
        // An error outside every event handler: reported, and the program ends with 1.
        application.showError(error);
        return 1;
    }
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

#ifdef MORRAVIX_WAYLAND
// The compositor, when the saver can cover its outputs.
std::unique_ptr<wayland::WaylandDisplay> waylandSession() {
    // xscreensaver runs us in a window of its X server.
    if (!isSet("WAYLAND_DISPLAY") || isSet("XSCREENSAVER_WINDOW")) return nullptr;
    std::unique_ptr<wayland::WaylandDisplay> display = wayland::WaylandDisplay::connect();
    if (!display || display->layerShell() == nullptr || display->compositor() == nullptr || display->shm() == nullptr) {
        return nullptr;
    }
    return display;
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
#ifdef MORRAVIX_WAYLAND
    if (std::unique_ptr<wayland::WaylandDisplay> display = waylandSession()) {
        x11::QtUi qt;
        wayland::WaylandSystem system(*display, qt, std::move(arguments));
        wayland::WaylandApplication application(system, *display, qt);
        return runGuarded(application, system);
    }
#endif
    std::optional<x11::X11Display> connection = x11::X11Display::open();
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        std::cerr << texts::kApplicationTitle << ": "
                  << formatMessage(texts::kCannotOpenDisplay, name != nullptr ? name : "") << "." << std::endl;
        return 1;
    }
    x11::QtUi qt;
    x11::X11System system(&*connection, qt, std::move(arguments));
    x11::X11Application application(system, &*connection, qt);
    return runGuarded(application, system);
}
