// The System interface over the real Win32 calls.
// Leaves out nothing of the interface; the library search is never asked (full paths only).
#pragma once

#include "platform/System.h"

namespace morravix::win32 {

class Win32System : public System {
public:
    std::uint32_t readClockMs() override;
    std::uint32_t clockSeed() override;
    bool fullScreenSaverExists() override;
    Rect screenRect() override;
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override;
    std::int32_t showCursor(bool show) override;
    RegistryDword readUserDword(const std::string& key, const std::string& value) override;
    std::string systemDirectory() override;
    std::unique_ptr<Library> loadLibrary(const std::string& fullPath) override;
    std::vector<std::string> arguments() override;
    std::string executablePath() override;
    // samples\ beside the .scr, as the zip lays it out.
    std::string samplesFolder() override;
    void logLine(const std::string&) override {}
    void showErrorBox(const std::string& caption, const std::string& message) override;
};

// Every monitor together, in screen coordinates (SM_X/YVIRTUALSCREEN, SM_CX/CYVIRTUALSCREEN):
// with one monitor, the primary screen.
Rect virtualScreen();

// True for "X:\..." and "\\server\...": a path the loader takes as it stands.
bool isFullPath(const std::string& path);

} // namespace morravix::win32
