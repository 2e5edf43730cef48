// The program: the single-instance test, the mode the first argument selects, the one
// window that mode needs, and the message loop.
#pragma once

#include <string_view>

#include "platform/Application.h"
#include "platform/System.h"

namespace morravix {

// What the platform's screen-saver host puts on the command line: Windows' host passes a
// switch only; xscreensaver passes setting options too ("-count 12"), which the saver window
// then takes over the settings file's values.
enum class HostCommandLine { SwitchOnly, WithSettingOptions };

// Runs the program on a backend's application object and system; returns the exit code:
// 0, or 1 after an error outside every event handler (reported through the error box).
// A preview ends with 0 when the backend sees the host's window go and ends the loop.
int MorravixMain(Application& app, System& system, HostCommandLine host = HostCommandLine::SwitchOnly);

// True when `argument` is a switch the program knows as its first argument ("/s", "-c",
// "/c:N", "/p" ...), in either letter case.
bool isProgramSwitch(std::string_view argument);

// The system's dialog for changing the saver password; nothing when it is not available.
void ChangePassword(Application& app, System& system);

} // namespace morravix
