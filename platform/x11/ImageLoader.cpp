// The loader as a child process: spawned without a shell, waited for with a limit.
#include "platform/x11/ImageLoader.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/posix/SignalPipe.h"

extern char** environ;

namespace morravix::x11 {

using posix::SignalPipe;

namespace {

// A loader that fetches a feed may take long; the saver shows black rather than wait more.
constexpr auto kLoaderLimit = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::string hexId(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace

std::vector<std::string> imageLoaderPlaces() {
    return {"/usr/libexec/xscreensaver/xscreensaver-getimage", "/usr/lib/xscreensaver/xscreensaver-getimage"};
}

std::optional<std::string> installedImageLoader(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        if (::access(place.c_str(), X_OK) == 0) return place;
    }
    return std::nullopt;
}

bool runLoaderProgram(const std::string& loader, const std::string& displayName, Window window, Pixmap pixmap) {
    std::vector<std::string> arguments{loader, "--display", displayName, hexId(window), hexId(pixmap)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Its helpers (xscreensaver-getimage-file) lie beside it, and it finds them on PATH, as
    // xscreensaver's hacks have it.
    const std::string folder = loader.substr(0, loader.rfind('/'));
    std::vector<std::string> environment;
    bool pathSet = false;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        if (variable.starts_with("PATH=")) {
            variable = "PATH=" + folder + ":" + variable.substr(5);
            pathSet = true;
        }
        environment.push_back(std::move(variable));
    }
    if (!pathSet) environment.push_back("PATH=" + folder + ":/usr/bin:/bin");
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, loader.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + kLoaderLimit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        if (SignalPipe::pending() || std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace morravix::x11
