// The entry of the Linux saver: the X11 System and Application, then the portable program,
// which reports its own errors and answers the exit code.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/MorravixMain.h"
#include "runtime/Errors.h"
#include "runtime/Texts.h"
#include "platform/x11/QtUi.h"
#include "platform/x11/SignalPipe.h"
#include "platform/x11/X11Application.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11System.h"

namespace {

// The switches a terminal user asks for; the saver's own ones keep the dispatch table.
std::optional<int> answerTerminal(const std::vector<std::string>& arguments) {
    using namespace morravix;
    if (arguments.size() < 2) return std::nullopt;
    const std::string& first = arguments[1];
    if (first == "--help" || first == "-h") {
        std::cout << Message(&Texts::linuxUsage, {arguments[0]}).text();
        return 0;
    }
    if (first == "--version") {
        std::cout << texts().applicationTitle << " " << MORRAVIX_VERSION << std::endl;
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    using namespace morravix;
    // First of all: a signal before any window exists ends the process at once.
    x11::SignalPipe::install();
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const std::optional<int> code = answerTerminal(arguments)) return *code;
    std::optional<x11::X11Display> connection = x11::X11Display::open();
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        const std::string shown = name != nullptr && *name != '\0' ? std::string(name) : std::string(texts().displayNotSet);
        std::cerr << texts().applicationTitle << ": " << Message(&Texts::cannotOpenDisplay, {shown}).text() << std::endl;
        return 1;
    }
    x11::QtUi qt;
    x11::X11System system(&*connection, qt, arguments);
    x11::X11Application application(system, &*connection, qt);
    return MorravixMain(application, system, HostCommandLine::WithSettingOptions);
}
