// The loader as a child process: spawned without a shell, waited for with a limit.
#include "platform/x11/ImageLoader.h"

#include <X11/Xatom.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/posix/SignalPipe.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace morravix::x11 {

using posix::SignalPipe;

namespace {

// A loader that fetches a feed may take long; the saver shows black rather than wait more.
constexpr auto kLoaderLimit = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The number at the start of `text`, which it then leaves; nothing when none stands there.
std::optional<std::int32_t> takeNumber(std::string_view& text) {
    // from_chars takes a leading minus but no plus and no blanks, and a number beyond 32 bits is
    // an error. On failure the text stays untouched.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool takeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

std::string hexId(unsigned long id) {
    // Even a 64-bit id needs only 19 bytes: the prefix, 16 digits and the terminator.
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

// Starts the loader with a changed copy of our environment, then alternates between asking for its
// end and a short sleep, so that the time limit and a pending signal are both noticed. Each return
// after a successful spawn leaves no child running that is still ours to wait for.
bool runLoaderProgram(const std::string& loader, const std::string& displayName, Window window, Pixmap pixmap) {
    std::vector<std::string> arguments{loader, "--display", displayName, hexId(window), hexId(pixmap)};
    // argv only points into the strings of arguments, which must stay unchanged until the spawn.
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
            // With the loader in /usr/lib/xscreensaver, "PATH=/usr/bin" becomes
            // "PATH=/usr/lib/xscreensaver:/usr/bin".
            variable = "PATH=" + folder + ":" + variable.substr(5);
            pathSet = true;
        }
        environment.push_back(std::move(variable));
    }
    if (!pathSet) environment.push_back("PATH=" + folder + ":/usr/bin:/bin");
    // The pointers are taken only once environment is complete: a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, loader.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return false;

    // The steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + kLoaderLimit;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // Only a normal exit with code 0 counts as drawn; a loader ended by a signal does not. A
        // result of 0 from waitpid means that it still runs.
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return false;
        // After the kill the child is waited for without WNOHANG, so that no zombie remains.
        if (SignalPipe::pending() || std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Reads strictly from left to right: "800x600+10+20" gives the rectangle 10, 20, 810, 620. Sizes
// must be positive, but an offset may be negative, written "+-5".
std::optional<Rect> parseImageGeometry(std::string_view text) {
    const std::optional<std::int32_t> width = takeNumber(text);
    if (!width || *width <= 0 || !takeChar(text, 'x')) return std::nullopt;
    const std::optional<std::int32_t> height = takeNumber(text);
    if (!height || *height <= 0 || !takeChar(text, '+')) return std::nullopt;
    const std::optional<std::int32_t> x = takeNumber(text);
    if (!x || !takeChar(text, '+')) return std::nullopt;
    const std::optional<std::int32_t> y = takeNumber(text);
    // Text left over after the last number makes the whole geometry invalid.
    if (!y || !text.empty()) return std::nullopt;
    return Rect{*x, *y, *x + *width, *y + *height};
}

Rect loadedImageRect(X11Display& connection, Window window, Size size) {
    const Rect whole{0, 0, size.width, size.height};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Rect> said;
    // A few dozen bytes at most; more is not the loader's text.
    if (XGetWindowProperty(connection.display(), window, connection.atom("_SCREENSAVER_IMAGE_GEOMETRY"), 0, 16, False,
                           XA_STRING, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        // The request reads 16 units of four bytes, so a nonzero after means more than 64 bytes.
        // With format 8, items counts bytes.
        if (type == XA_STRING && format == 8 && after == 0) {
            said = parseImageGeometry(std::string_view(reinterpret_cast<const char*>(data), items));
        }
        XFree(data);
    }
    // The error check stands first so that it runs even when nothing was parsed; otherwise a
    // recorded error would remain for the next, unrelated check.
    if (connection.failedSinceLastCheck() || !said) return whole;
    const Rect inside{std::max(said->left, 0), std::max(said->top, 0), std::min(said->right, size.width),
                      std::min(said->bottom, size.height)};
    // In an 800 by 600 drawable, a picture from -10 to 810 across is cut to 0 to 800. One wholly
    // outside gives an empty rectangle, not the whole drawable.
    return inside.width() > 0 && inside.height() > 0 ? inside : Rect{};
}

} // namespace morravix::x11
