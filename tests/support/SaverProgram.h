// The whole program on the headless backend: a folder for the executable and its settings,
// a small screen, and the real entry driven with a command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MorravixMain.h"
#include "content/SaverSettings.h"
#include "runtime/CommandLine.h"
#include "platform/headless/HeadlessApplication.h"
#include "platform/headless/HeadlessDialogForm.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace morravix::headless {

inline void PrintTo(const ErrorBox& box, std::ostream* out) { *out << "[" << box.caption << "] " << box.message; }

} // namespace morravix::headless

namespace morravix::testing {

inline constexpr const char* kSystemDirectory = "C:\\WINDOWS\\SYSTEM";

// A screen whose every pixel tells where it is.
inline Bitmap markedScreen(std::int32_t width, std::int32_t height) {
    Bitmap screen(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            screen.setPixel(x, y, (static_cast<Pixel>(x & 0xFF) << 16) | (static_cast<Pixel>(y & 0xFF) << 8) | 0x33);
        }
    }
    return screen;
}

class SaverProgram {
public:
    // Bounds every run: a saver that never closes ends after this many idle calls.
    static constexpr std::uint64_t kIdleBound = 40;

    SaverProgram() : config_("XDG_CONFIG_HOME", folder.file("config")) {
        system.setExecutablePath(executable());
        system.setScreen(markedScreen(200, 150));
        system.setSystemDirectory(kSystemDirectory);
        system.setClockSeed(0x5EED);
        app.stopAfterIdleCalls(kIdleBound);
    }

    std::string executable() const { return folder.file("morravix.scr"); }
    // The settings file beside the executable, which the program then uses.
    std::string settingsBeside() const { return folder.file("morravix.ini"); }
    std::string writeSettings(std::string_view text) const { return folder.write("morravix.ini", text); }

    // Runs the program with `commandLine` split as the platform splits it.
    int run(std::string_view commandLine) {
        system.setArguments(splitCommandLine(commandLine));
        return MorravixMain(app, system);
    }

    // The saver closed itself (a granted close), rather than being stopped by the bound.
    bool saverClosed() { return app.saverForm() != nullptr && !app.saverForm()->visible(); }

    TempFolder folder;
    headless::HeadlessSystem system;
    headless::HeadlessApplication app{system};

private:
    ScopedEnvironment config_;
};

} // namespace morravix::testing
