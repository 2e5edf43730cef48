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
#include "platform/x11/X11Application.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11System.h"

int main(int argc, char** argv) {
    using namespace morravix;
    std::optional<x11::X11Display> connection = x11::X11Display::open();
    if (!connection) {
        const char* name = std::getenv("DISPLAY");
        std::cerr << texts::kApplicationTitle << ": "
                  << formatMessage(texts::kCannotOpenDisplay, name != nullptr ? name : "") << "." << std::endl;
        return 1;
    }
    x11::QtUi qt;
    x11::X11System system(&*connection, qt, std::vector<std::string>(argv, argv + argc));
    x11::X11Application application(system, &*connection, qt);
    return MorravixMain(application, system, HostCommandLine::WithSettingOptions);
}
