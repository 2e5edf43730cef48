// The operating system's services in memory: a virtual clock, a screen bitmap, a registry,
// fake libraries. Every call is recorded so a test can assert on it.
// Leaves out everything real: no window system, no files beyond what the caller reads itself.
// This backend is the template for a new port: implement what it implements (System here,
// Application and the forms in HeadlessApplication.h, dialogs in HeadlessDialog.h) over the
// new system's calls, in a folder of its own beside this one, with an entry in app/.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/System.h"

namespace morravix::headless {

// What a fake library answers. VerifyScreenSavePwd answers from the queue, one entry per
// call; an empty queue answers 1 (accepted).
struct FakeLibrary {
    bool hasVerifyScreenSavePwd = true;
    std::deque<std::uint32_t> verifyAnswers;
    bool hasPwdChangePasswordA = true;
};

enum class LibraryEventKind { Load, LoadFailed, CallVerify, CallChange, Free };

struct LibraryEvent {
    LibraryEventKind kind = LibraryEventKind::Load;
    std::string path{};
    NativeHandle window = 0;   // CallVerify, CallChange (the owner)
    std::string provider{};    // CallChange
    std::uint32_t reserved1 = 0, reserved2 = 0;
    friend bool operator==(const LibraryEvent&, const LibraryEvent&) = default;
};

struct ErrorBox {
    std::string caption;
    std::string message;
    friend bool operator==(const ErrorBox&, const ErrorBox&) = default;
};

class HeadlessSystem final : public System {
public:
    HeadlessSystem();

    // The clock.
    void setClock(std::uint32_t ms) { clock_ = ms; }
    void advanceClock(std::uint32_t ms) { clock_ += ms; }
    std::uint32_t clock() const { return clock_; }
    std::int64_t clockReads() const { return clockReads_; }
    void setClockSeed(std::uint32_t seed) { clockSeed_ = seed; }

    // The screen: its size is the bitmap's, its top-left corner at (left, top) of the screen
    // coordinates (negative for monitors left of or above the primary one). A screen shows
    // no transparency: the top byte of every pixel is cleared, as the snapshot promises.
    void setScreen(Bitmap screen, std::int32_t left = 0, std::int32_t top = 0);
    const Bitmap& screen() const { return screen_; }
    std::int32_t snapshotCount() const { return snapshotCount_; }

    void setFullScreenSaverExists(bool exists) { fullScreenSaverExists_ = exists; }
    // The window a host lends; 0: none.
    void setLentWindow(NativeHandle window) { lentWindow_ = window; }

    // Every setScreenSaverRunning call, in order.
    const std::vector<bool>& screenSaverRunningHistory() const { return screenSaverRunning_; }
    // The cursor's display count (0 at start: shown) and every count ShowCursor returned.
    std::int32_t cursorCount() const { return cursorCount_; }
    const std::vector<std::int32_t>& cursorHistory() const { return cursorHistory_; }

    // A registry answer for key\value; anything not set answers KeyMissing.
    void setRegistryValue(const std::string& key, const std::string& value, RegistryDword answer);
    const std::vector<std::pair<std::string, std::string>>& registryReads() const { return registryReads_; }

    void setSystemDirectory(std::string directory) { systemDirectory_ = std::move(directory); }
    // A library that loads from exactly this full path; the test may change it afterwards.
    FakeLibrary& addLibrary(const std::string& fullPath);
    const std::vector<LibraryEvent>& libraryEvents() const { return libraryEvents_; }

    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    void setExecutablePath(std::string path) { executablePath_ = std::move(path); }
    // None unless a test gives one: the render tool's runs have no bundled figures.
    void setSamplesFolder(std::string folder) { samplesFolder_ = std::move(folder); }
    const std::vector<std::string>& logLines() const { return logLines_; }

    const std::vector<ErrorBox>& errorBoxes() const { return errorBoxes_; }

    std::uint32_t readClockMs() override;
    std::uint32_t clockSeed() override { return clockSeed_; }
    bool fullScreenSaverExists() override { return fullScreenSaverExists_; }
    NativeHandle lentWindow() override { return lentWindow_; }
    Rect screenRect() override {
        return {screenLeft_, screenTop_, screenLeft_ + screen_.width(), screenTop_ + screen_.height()};
    }
    Bitmap snapshotScreen() override;
    void setScreenSaverRunning(bool running) override { screenSaverRunning_.push_back(running); }
    std::int32_t showCursor(bool show) override;
    RegistryDword readUserDword(const std::string& key, const std::string& value) override;
    std::string systemDirectory() override { return systemDirectory_; }
    std::unique_ptr<Library> loadLibrary(const std::string& fullPath) override;
    std::vector<std::string> arguments() override { return arguments_; }
    std::string executablePath() override { return executablePath_; }
    std::string samplesFolder() override { return samplesFolder_; }
    void logLine(const std::string& line) override { logLines_.push_back(line); }
    void showErrorBox(const std::string& caption, const std::string& message) override;

    // For the libraries this system hands out.
    void record(LibraryEvent event) { libraryEvents_.push_back(std::move(event)); }

private:
    std::uint32_t clock_ = 0;
    std::int64_t clockReads_ = 0;
    std::uint32_t clockSeed_ = 0;
    Bitmap screen_;
    std::int32_t screenLeft_ = 0, screenTop_ = 0;
    std::int32_t snapshotCount_ = 0;
    bool fullScreenSaverExists_ = false;
    NativeHandle lentWindow_ = 0;
    std::vector<bool> screenSaverRunning_;
    std::int32_t cursorCount_ = 0;
    std::vector<std::int32_t> cursorHistory_;
    std::map<std::pair<std::string, std::string>, RegistryDword> registry_;
    std::vector<std::pair<std::string, std::string>> registryReads_;
    std::string systemDirectory_;
    std::map<std::string, FakeLibrary> libraries_;
    std::vector<LibraryEvent> libraryEvents_;
    std::vector<std::string> arguments_;
    std::string executablePath_;
    std::string samplesFolder_;
    std::vector<std::string> logLines_;
    std::vector<ErrorBox> errorBoxes_;
};

} // namespace morravix::headless
