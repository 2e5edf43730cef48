// The portal answers on a request object whose path we can know before asking, so the
// answer is subscribed to first and cannot be missed.
#include "platform/wayland/PortalScreenshot.h"

#include <sys/stat.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"

namespace morravix::wayland {

namespace {

// KDE answers a non-interactive request at once; anything slower is a portal that waits
// for a person.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);

struct Answer {
    bool arrived = false;
    std::uint32_t response = 2; // 0 granted, 1 cancelled, 2 other
    std::string uri;
};

int onResponse(sd_bus_message* message, void* data, sd_bus_error*) {
    auto& answer = *static_cast<Answer*>(data);
    answer.arrived = true;
    if (sd_bus_message_read(message, "u", &answer.response) < 0) return 0;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return 0;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) return 0;
        const char* value = nullptr;
        if (std::string(key) == "uri" && sd_bus_message_read(message, "v", "s", &value) >= 0 && value != nullptr) {
            answer.uri = value;
        } else {
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    return 0;
}

// The portal saves its screenshot where the user keeps pictures (KDE's in ~/Pictures) and
// leaves it there: a picture of the screen each time the saver starts. Ours goes once it is
// read, if it is a file of ours made for this request; anything older is the user's.
void removeIfMadeSince(const std::string& path, std::time_t asked) {
    struct stat made {};
    if (::lstat(path.c_str(), &made) != 0 || !S_ISREG(made.st_mode) || made.st_uid != ::getuid()) return;
    // A second's grace: the file system may keep whole seconds only.
    if (made.st_mtime + 1 < asked) return;
    ::unlink(path.c_str());
}

class Bus {
public:
    Bus() {
        if (sd_bus_open_user(&bus_) < 0) bus_ = nullptr;
    }
    ~Bus() {
        if (slot_ != nullptr) sd_bus_slot_unref(slot_);
        if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    std::optional<Bitmap> screenshot() {
        if (bus_ == nullptr) return std::nullopt;
        const char* unique = nullptr;
        if (sd_bus_get_unique_name(bus_, &unique) < 0 || unique == nullptr) return std::nullopt;
        std::string sender = unique[0] == ':' ? unique + 1 : unique;
        for (char& c : sender) {
            if (c == '.') c = '_';
        }
        const std::string token = "morravix" + std::to_string(getpid());
        const std::string request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        Answer answer;
        if (sd_bus_match_signal(bus_, &slot_, "org.freedesktop.portal.Desktop", request.c_str(),
                                "org.freedesktop.portal.Request", "Response", &onResponse, &answer) < 0) {
            return std::nullopt;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const std::time_t asked = std::time(nullptr);
        const int called = sd_bus_call_method(bus_, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.portal.Screenshot", "Screenshot", &error, &reply,
                                              "sa{sv}", "", 2, "handle_token", "s", token.c_str(), "interactive", "b", 0);
        sd_bus_error_free(&error);
        if (reply != nullptr) sd_bus_message_unref(reply);
        if (called < 0) return std::nullopt;

        const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
        while (!answer.arrived) {
            // The limit holds however many other messages keep the bus busy.
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
            const int processed = sd_bus_process(bus_, nullptr);
            if (processed < 0) return std::nullopt;
            if (processed > 0) continue;
            if (sd_bus_wait(bus_, static_cast<std::uint64_t>(
                                      std::chrono::duration_cast<std::chrono::microseconds>(left).count())) < 0) {
                return std::nullopt;
            }
        }
        const std::string path = localPathOfFileUri(answer.uri);
        if (answer.response != 0 || path.empty()) return std::nullopt;
        try {
            Bitmap picture = loadImageFile(path);
            removeIfMadeSince(path, asked);
            // Transparent pixels come out of the decoder marked in the top byte.
            for (std::int32_t y = 0; y < picture.height(); ++y) {
                Pixel* row = picture.row(y);
                for (std::int32_t x = 0; x < picture.width(); ++x) row[x] &= 0x00FFFFFFu;
            }
            return picture;
        } catch (const Error&) {
            return std::nullopt;
        }
    }

private:
    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
};

} // namespace

std::string localPathOfFileUri(const std::string& uri) {
    const std::string scheme = "file://", localhost = "localhost";
    if (uri.rfind(scheme, 0) != 0) return {};
    std::string_view rest(uri);
    rest.remove_prefix(scheme.size());
    if (rest.rfind(localhost, 0) == 0) rest.remove_prefix(localhost.size());
    // Anything before the first slash names another host.
    if (rest.empty() || rest.front() != '/') return {};
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const int high = rest[i] == '%' && i + 2 < rest.size() ? hex(rest[i + 1]) : -1;
        const int low = high >= 0 ? hex(rest[i + 2]) : -1;
        if (low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A NUL would end the path early, naming another file.
    return path.find('\0') == std::string::npos ? path : std::string();
}

std::optional<Bitmap> portalScreenshot() {
    Bus bus;
    return bus.screenshot();
}

} // namespace morravix::wayland
