// The operating system's services, as one interface. Each backend implements it; the
// headless one records every call so tests can assert on them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Bitmap.h"
#include "runtime/Geometry.h"

namespace morravix {

// A loaded system library. Destroying it releases the library (FreeLibrary).
class Library {
public:
    virtual ~Library() = default;
    // GetProcAddress("VerifyScreenSavePwd") and the call with the window's handle: its
    // answer, or nothing when the entry point is missing.
    virtual std::optional<std::uint32_t> callVerifyScreenSavePwd(NativeHandle window) = 0;
    // GetProcAddress("PwdChangePasswordA") and the call: true when the entry point exists.
    virtual bool callPwdChangePasswordA(const std::string& provider, NativeHandle owner,
                                        std::uint32_t reserved1, std::uint32_t reserved2) = 0;
};

enum class RegistryStatus {
    KeyMissing,      // the key cannot be opened for reading
    ValueUnreadable, // the value is missing or not a 32-bit integer
    Found,
};

struct RegistryDword {
    RegistryStatus status = RegistryStatus::KeyMissing;
    std::uint32_t value = 0;
};

// The class of the saver's window, in every backend: a running full-screen saver is found
// by it.
inline constexpr char kSaverWindowClass[] = "TDesktopWindow";

class System {
public:
    virtual ~System() = default;

    // The millisecond clock (timeGetTime): unsigned 32 bits, wrapping. During an idle call
    // it reads what Application::run holds: the present, or when the loop catches up on
    // calls that fell due during one wait, the due time of the one running, as a loop that
    // woke for each of them would have read.
    std::uint32_t clockMs() { return heldClock_ ? *heldClock_ : readClockMs(); }
    // The clock as it is now, whatever is held.
    virtual std::uint32_t readClockMs() = 0;
    // Makes clockMs read `reading` until it is released (nothing).
    void holdClock(std::optional<std::uint32_t> reading) { heldClock_ = reading; }
    // The seed the random generator takes when the program seeds it from the clock.
    virtual std::uint32_t clockSeed() = 0;

    // True when a top-level window of the class kSaverWindowClass exists.
    virtual bool fullScreenSaverExists() = 0;
    // The single-instance test and the claim of the full-screen saver's place in one step:
    // false when another full-screen saver exists, else true and this run holds the place
    // until it ends. A system without a lock of its own has only the window test.
    virtual bool claimFullScreenSaver() { return !fullScreenSaverExists(); }
    // The window a screen-saver host lent the program to draw in, when it lent one (and so
    // owns the saver's end); 0 when none.
    virtual NativeHandle lentWindow() { return 0; }

    // What the full-screen saver covers, in screen coordinates: every monitor, the virtual
    // screen. Its left and top are negative when a monitor lies left of or above the
    // primary one, whose top-left corner is (0, 0).
    virtual Rect screenRect() = 0;
    // That rectangle as it is now, its top-left corner at (0, 0) of the bitmap; the top
    // byte of every pixel 0.
    virtual Bitmap snapshotScreen() = 0;

    // Tells the system whether a screen saver runs (SPI_SCREENSAVERRUNNING).
    virtual void setScreenSaverRunning(bool running) = 0;
    // One step up or down of the cursor's display count (ShowCursor); the new count.
    virtual std::int32_t showCursor(bool show) = 0;

    // A 32-bit value under HKEY_CURRENT_USER\key, opened for reading only.
    virtual RegistryDword readUserDword(const std::string& key, const std::string& value) = 0;
    // The system directory (GetSystemDirectoryA); empty when unknown.
    virtual std::string systemDirectory() = 0;
    // Loads a library by its full path; nullptr when it cannot be loaded.
    virtual std::unique_ptr<Library> loadLibrary(const std::string& fullPath) = 0;

    // The command line split into arguments; argument 0 is the program's path.
    virtual std::vector<std::string> arguments() = 0;
    // The full path of the running executable, in native bytes.
    virtual std::string executablePath() = 0;
    // The folder of the bundled sample figures, with its trailing separator; empty when this
    // run has none.
    virtual std::string samplesFolder() = 0;
    // One line for the log of whoever runs the saver: standard error on Linux, which
    // xscreensaver keeps; a Windows saver has no such log.
    virtual void logLine(const std::string& line) = 0;

    // A message box with the error icon (UTF-8 texts).
    virtual void showErrorBox(const std::string& caption, const std::string& message) = 0;

private:
    std::optional<std::uint32_t> heldClock_;
};

} // namespace morravix
