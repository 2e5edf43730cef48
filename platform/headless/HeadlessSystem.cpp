/*
 * Simulates the machine around the program with values a test sets beforehand: clock, screen,
 * cursor count, registry and loadable libraries. Calls from the program are answered from that
 * state and counted or logged, so a test can check afterwards what was asked and in which order.
 */
#include "platform/headless/HeadlessSystem.h"

namespace morravix::headless {

namespace {

// A loaded library that follows its script. It refers to the script held by the system rather than
// copying it, so an answer used up here is also gone for a later load of the same path. The system
// must outlive it, because the destructor records the Free event there.
class HeadlessLibrary final : public Library {
public:
    HeadlessLibrary(HeadlessSystem& system, std::string path, FakeLibrary& script)
        : system_(system), path_(std::move(path)), script_(script) {}
    ~HeadlessLibrary() override { system_.record({.kind = LibraryEventKind::Free, .path = path_}); }
    HeadlessLibrary(const HeadlessLibrary&) = delete;
    HeadlessLibrary& operator=(const HeadlessLibrary&) = delete;

    std::optional<std::uint32_t> callVerifyScreenSavePwd(NativeHandle window) override {
        if (!script_.hasVerifyScreenSavePwd) return std::nullopt;
        system_.record({.kind = LibraryEventKind::CallVerify, .path = path_, .window = window});
        // Once the scripted answers run out the result is 1: with only 0 queued, the first call
        // returns 0 and the next ones 1.
        if (script_.verifyAnswers.empty()) return 1u;
        const std::uint32_t answer = script_.verifyAnswers.front();
        script_.verifyAnswers.pop_front();
        return answer;
    }

    bool callPwdChangePasswordA(const std::string& provider, NativeHandle owner, std::uint32_t reserved1,
                                std::uint32_t reserved2) override {
        if (!script_.hasPwdChangePasswordA) return false;
        system_.record({.kind = LibraryEventKind::CallChange, .path = path_, .window = owner, .provider = provider, .reserved1 = reserved1, .reserved2 = reserved2});
        return true;
    }

private:
    HeadlessSystem& system_;
    std::string path_;
    FakeLibrary& script_;
};

} // namespace

HeadlessSystem::HeadlessSystem() : screen_(640, 480) {}

std::uint32_t HeadlessSystem::readClockMs() {
    ++clockReads_;
    return clock_;
}

void HeadlessSystem::setScreen(Bitmap screen, std::int32_t left, std::int32_t top) {
    screenLeft_ = left;
    screenTop_ = top;
    for (std::int32_t y = 0; y < screen.height(); ++y) {
        Pixel* line = screen.row(y);
        // Clears the top byte of each pixel, so 0xFF123456 is stored as 0x00123456.
        for (std::int32_t x = 0; x < screen.width(); ++x) line[x] &= 0x00FFFFFFu;
    }
    screen_ = std::move(screen);
}

Bitmap HeadlessSystem::snapshotScreen() {
    ++snapshotCount_;
    return screen_;
}

std::int32_t HeadlessSystem::showCursor(bool show) {
    // A running count as in Windows, not a flag: after two hides it takes two shows to get back.
    cursorCount_ += show ? 1 : -1;
    cursorHistory_.push_back(cursorCount_);
    return cursorCount_;
}

void HeadlessSystem::setRegistryValue(const std::string& key, const std::string& value, RegistryDword answer) {
    registry_[{key, value}] = answer;
}

RegistryDword HeadlessSystem::readUserDword(const std::string& key, const std::string& value) {
    // Logged before the lookup, so reads of values that were not set appear too.
    registryReads_.emplace_back(key, value);
    const auto found = registry_.find({key, value});
    if (found == registry_.end()) return {};
    return found->second;
}

// Asking again for the same path returns the existing script, and loadLibrary finds it only by the
// identical string.
FakeLibrary& HeadlessSystem::addLibrary(const std::string& fullPath) { return libraries_[fullPath]; }

std::unique_ptr<Library> HeadlessSystem::loadLibrary(const std::string& fullPath) {
    const auto found = libraries_.find(fullPath);
    if (found == libraries_.end()) {
        record({.kind = LibraryEventKind::LoadFailed, .path = fullPath});
        return nullptr;
    }
    record({.kind = LibraryEventKind::Load, .path = fullPath});
    return std::make_unique<HeadlessLibrary>(*this, fullPath, found->second);
}

void HeadlessSystem::showErrorBox(const std::string& caption, const std::string& message) {
    errorBoxes_.push_back({caption, message});
}

} // namespace morravix::headless
