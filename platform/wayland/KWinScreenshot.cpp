// The answer (the image's size and format) comes as the call's reply; the pixels follow on
// the pipe, read to its end.
#include "platform/wayland/KWinScreenshot.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace morravix::wayland {

namespace {

// KWin answers within a frame or two; a hung one leaves the output black.
constexpr auto kTimeout = std::chrono::seconds(3);

// Fields the reply leaves out keep these defaults, and an empty type or a zero width or height is
// turned down later on.
struct RawImage {
    std::string type;
    std::uint32_t width = 0, height = 0, stride = 0, format = 0;
};

// Walks the reply's array of name and variant pairs, which may come in any order. False means that
// the array could not be entered or a name not read; whether the values make a usable picture is
// left to the caller and bitmapOfRawImage.
bool readResults(sd_bus_message* reply, RawImage& image) {
    if (sd_bus_message_enter_container(reply, 'a', "{sv}") < 0) return false;
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(reply, "s", &key) < 0) return false;
        const std::string name = key;
        const char* text = nullptr;
        // A "type" that does not hold a string fails this read and goes on to the skip at the end
        // of the chain.
        if (name == "type" && sd_bus_message_read(reply, "v", "s", &text) >= 0) {
            // The text points into the message, which is released before the image is used, so it
            // is copied here.
            image.type = text;
        } else if (name == "width") {
            sd_bus_message_read(reply, "v", "u", &image.width);
        } else if (name == "height") {
            sd_bus_message_read(reply, "v", "u", &image.height);
        } else if (name == "stride") {
            sd_bus_message_read(reply, "v", "u", &image.stride);
        } else if (name == "format") {
            sd_bus_message_read(reply, "v", "u", &image.format);
        } else {
            // An entry can only be left once its contents are consumed, so unknown values are
            // stepped over.
            sd_bus_message_skip(reply, "v");
        }
        sd_bus_message_exit_container(reply);
    }
    return true;
}

// Everything written to `fd` until the writer closes it, or `expected` bytes, whichever
// comes first; short when the time runs out.
std::string readAll(int fd, std::size_t expected) {
    std::string bytes;
    // One deadline for the whole transfer: a writer that trickles bytes cannot extend it, as each
    // pass polls only for what is left.
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    char chunk[65536];
    while (bytes.size() < expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        // The last chunk may carry the result past `expected`; bitmapOfRawImage asks only for
        // enough bytes.
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace

std::optional<Bitmap> bitmapOfRawImage(const std::string& bytes, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t stride, std::uint32_t format) {
    const bool words = format >= 4 && format <= 6;
    const bool rgba = format >= 16 && format <= 18;
    // The products are taken in 64 bits so that large sizes cannot wrap past the checks. A 1920 by
    // 1080 picture with a stride of 7680 needs 8294400 bytes; a transfer cut short fails here.
    if ((!words && !rgba) || width == 0 || height == 0 || stride < width * 4 ||
        std::uint64_t{width} * height > static_cast<std::uint64_t>(Bitmap::kMaxPixels) ||
        bytes.size() < std::uint64_t{stride} * height) {
        return std::nullopt;
    }
    Bitmap picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows start `stride` bytes apart, so any padding after the last pixel is passed over.
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + std::size_t{y} * stride;
        Pixel* to = picture.row(static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + std::size_t{x} * 4;
            // Words in memory order on a little-endian machine: B, G, R, A.
            const std::uint32_t red = words ? p[2] : p[0], blue = words ? p[0] : p[2];
            // The fourth byte is dropped. Bytes 10 20 30 FF (hex) give 0x302010 in format 4 and
            // 0x102030 in format 16.
            to[x] = (red << 16) | (std::uint32_t{p[1]} << 8) | blue;
        }
    }
    return picture;
}

std::optional<Bitmap> kwinScreenshot(const std::string& screen) {
    if (screen.empty()) return std::nullopt;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return std::nullopt;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        sd_bus_flush_close_unref(bus);
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The signature is the output's name, a dictionary of two options and the pipe's write end as
    // a file descriptor.
    const int called = sd_bus_call_method(bus, "org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2",
                                          "org.kde.KWin.ScreenShot2", "CaptureScreen", &error, &reply, "sa{sv}h",
                                          screen.c_str(), 2, "include-cursor", "b", 0, "native-resolution", "b", 1,
                                          ends[1]);
    ::close(ends[1]); // KWin holds its own copy; the pipe ends when it has written all
    sd_bus_error_free(&error);
    RawImage image;
    // The reply is read only after a successful call, and only raw pixels are accepted.
    const bool answered = called >= 0 && readResults(reply, image) && image.type == "raw";
    if (reply != nullptr) sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    std::optional<Bitmap> picture;
    if (answered) {
        // With a stride of zero nothing is read, and bitmapOfRawImage gives no picture.
        picture = bitmapOfRawImage(readAll(ends[0], std::size_t{image.stride} * image.height), image.width,
                                   image.height, image.stride, image.format);
    }
    ::close(ends[0]);
    return picture;
}

} // namespace morravix::wayland
