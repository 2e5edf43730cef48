// The clocks are read with clock_gettime: the monotonic one for time, the wall clock for seeds.
#include "platform/posix/PosixSystem.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "runtime/Paths.h"

namespace morravix::posix {

namespace {

std::uint64_t milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace

PosixSystem::PosixSystem(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

std::uint32_t PosixSystem::readClockMs() { return static_cast<std::uint32_t>(milliseconds(CLOCK_MONOTONIC)); }

std::uint32_t PosixSystem::clockSeed() {
    // The wall clock, unlike the monotonic one, differs between runs right after boot.
    return static_cast<std::uint32_t>(milliseconds(CLOCK_REALTIME));
}

std::int32_t PosixSystem::showCursor(bool show) {
    cursorCount_ += show ? 1 : -1;
    if (listener_ != nullptr) listener_->cursorCountChanged(cursorCount_);
    return cursorCount_;
}

RegistryDword PosixSystem::readUserDword(const std::string&, const std::string&) {
    return {RegistryStatus::KeyMissing, 0};
}

std::string PosixSystem::systemDirectory() { return {}; }

std::unique_ptr<Library> PosixSystem::loadLibrary(const std::string&) { return nullptr; }

std::vector<std::string> PosixSystem::arguments() { return arguments_; }

std::string PosixSystem::executablePath() { return morravix::executablePath(); }

std::string PosixSystem::samplesFolder() {
    const std::string executable = executablePath();
    if (std::string installed = installedSamplesFolder(executable); !installed.empty()) return installed;
    // The build tree has no share/ beside its programs; its samples are the sources'.
    std::error_code error;
    if (std::filesystem::equivalent(std::filesystem::path(executable).parent_path(), MORRAVIX_BUILD_FOLDER, error)) {
        return MORRAVIX_SOURCE_SAMPLES;
    }
    return {};
}

void PosixSystem::logLine(const std::string& line) { std::fprintf(stderr, "morravix: %s\n", line.c_str()); }

} // namespace morravix::posix
