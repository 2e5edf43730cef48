// The entry of the Linux saver: the Wayland System and Application when the session is a
// Wayland one whose compositor offers layer-shell or xdg-shell, else the X11 ones (a plain X
// session, XWayland, or xscreensaver lending its X window); then the portable program. A build
// has either backend or both.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MorravixMain.h"
#include "content/SettingOptions.h"
#include "runtime/CommandLine.h"
#include "runtime/Texts.h"
#include "platform/posix/SignalPipe.h"
#include "platform/qt/QtUi.h"
#ifdef MORRAVIX_X11
#include "platform/x11/X11Application.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11System.h"
#endif
#ifdef MORRAVIX_WAYLAND
#include "platform/wayland/WaylandApplication.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSystem.h"
#endif

namespace {

using namespace morravix;

constexpr int kUsageExit = 2;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// What xscreensaver gives its hacks: -root, and the window its settings page lends with
// --window-id ID.
bool isRoot(const std::string& argument) { return argument == "-root" || argument == "--root"; }
bool isWindowId(const std::string& argument) { return argument == "-window-id" || argument == "--window-id"; }

bool runByXScreenSaver(const std::vector<std::string>& arguments) {
    return isSet("XSCREENSAVER_WINDOW") || std::ranges::any_of(arguments, isRoot) ||
           std::ranges::any_of(arguments, isWindowId);
}

// What is wrong with the command line: a first argument that is a switch (with the window
// of /p), then setting options with their values; xscreensaver's own wherever it puts them.
std::vector<Message> commandLineProblems(const std::vector<std::string>& arguments) {
    std::vector<std::string> options{arguments.front()};
    std::size_t at = 1;
    if (at < arguments.size() && isProgramSwitch(arguments[at])) {
        const bool preview = sameLetters(arguments[at], "/p") || sameLetters(arguments[at], "-p");
        at += preview ? 2 : 1;
    }
    for (; at < arguments.size(); ++at) {
        if (isWindowId(arguments[at])) {
            ++at; // and its window
        } else if (!isRoot(arguments[at])) {
            options.push_back(arguments[at]);
        }
    }
    return SettingOptionProblems(options);
}

// The switches a terminal user asks for, and a command line the saver would misread: a
// typo must not take the screen. Under xscreensaver what it adds and we do not know is
// passed over, with a line in its log.
std::optional<int> answerTerminal(const std::vector<std::string>& arguments) {
    const std::string first = arguments.size() < 2 ? std::string() : arguments[1];
    if (first == "--help" || first == "-h" || first == "-help" || first == "-?") {
        std::cout << Message(&Texts::linuxUsage, {arguments[0]}).text();
        return 0;
    }
    if (first == "--version") {
        std::cout << texts().applicationTitle << " " << MORRAVIX_VERSION << std::endl;
        return 0;
    }
    const std::vector<Message> problems = commandLineProblems(arguments);
    if (problems.empty()) return std::nullopt;
    if (runByXScreenSaver(arguments)) {
        for (const Message& problem : problems) {
            std::cerr << "morravix: " << Message(&Texts::argumentIgnored, {problem.text()}).text() << "\n";
        }
        return std::nullopt;
    }
    std::cerr << "morravix: " << problems.front().text() << "\n" << Message(&Texts::linuxUsage, {arguments[0]}).text();
    return kUsageExit;
}

// No display the saver can run on; shown names the one it tried.
int noDisplay(const std::string& shown) {
    std::cerr << texts().applicationTitle << ": " << Message(&Texts::cannotOpenDisplay, {shown}).text() << std::endl;
    return 1;
}

#ifdef MORRAVIX_WAYLAND
// A compositor the saver cannot cover; `lacking` names what it does not offer.
int compositorLacks(const std::string& lacking) {
    std::cerr << texts().applicationTitle << ": " << Message(&Texts::compositorLacks, {lacking}).text() << std::endl;
    return 1;
}

// The compositor, when the saver can cover its outputs; else what it lacks for that, in
// `lacking`.
std::unique_ptr<wayland::WaylandDisplay> waylandSession(std::string& lacking) {
    // xscreensaver runs us in a window of its X server.
    if (!isSet("WAYLAND_DISPLAY") || isSet("XSCREENSAVER_WINDOW")) return nullptr;
    std::unique_ptr<wayland::WaylandDisplay> display = wayland::WaylandDisplay::connect();
    if (!display) return nullptr;
    std::vector<std::string> missing;
    if (display->compositor() == nullptr) missing.emplace_back("wl_compositor");
    if (display->shm() == nullptr) missing.emplace_back("wl_shm");
    if (display->layerShell() == nullptr && display->wmBase() == nullptr) {
        missing.emplace_back("zwlr_layer_shell_v1 / xdg_wm_base");
    }
    if (missing.empty()) return display;
    for (const std::string& name : missing) lacking += (lacking.empty() ? "" : ", ") + name;
    return nullptr;
}
#endif

} // namespace

int main(int argc, char** argv) {
    // First of all: a signal before any window exists ends the process at once.
    posix::SignalPipe::install();
    std::vector<std::string> arguments(argv, argv + argc);
    if (const std::optional<int> code = answerTerminal(arguments)) return *code;
#ifdef MORRAVIX_WAYLAND
    std::string waylandLacks;
    if (std::unique_ptr<wayland::WaylandDisplay> display = waylandSession(waylandLacks)) {
        qt::QtUi qt;
        wayland::WaylandSystem system(*display, qt, std::move(arguments));
        wayland::WaylandApplication application(system, *display, qt);
        int code = MorravixMain(application, system, HostCommandLine::WithSettingOptions);
        if (application.compositorLost()) {
            std::cerr << texts().applicationTitle << ": " << texts().compositorLost << std::endl;
            code = 1;
        }
        // Qt 6.4's Wayland display can hang in its teardown once a box has been shown (its
        // event thread waits for a read that never comes). Everything the run changed is
        // given back by now; the compositor drops what the connections held and the lock
        // goes with the process, so the program ends here.
        std::fflush(nullptr);
        std::_Exit(code);
    }
#endif
#ifdef MORRAVIX_X11
    std::optional<x11::X11Display> connection = x11::X11Display::open();
    if (!connection) {
#ifdef MORRAVIX_WAYLAND
        if (!waylandLacks.empty()) return compositorLacks(waylandLacks);
#endif
        return noDisplay(isSet("DISPLAY") ? std::string(std::getenv("DISPLAY")) : std::string(texts().displayNotSet));
    }
    qt::QtUi qt;
    x11::X11System system(*connection, qt, std::move(arguments));
    x11::X11Application application(system, *connection, qt);
    return MorravixMain(application, system, HostCommandLine::WithSettingOptions);
#else
    if (!waylandLacks.empty()) return compositorLacks(waylandLacks);
    // libwayland's own default when the variable is unset.
    return noDisplay(isSet("WAYLAND_DISPLAY") ? std::string(std::getenv("WAYLAND_DISPLAY")) : std::string("wayland-0"));
#endif
}
