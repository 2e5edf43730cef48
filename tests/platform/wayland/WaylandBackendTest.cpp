// The Wayland backend's parts that need no compositor: the snapshot's layout, the lock's
// place and the desktop portal's screenshot, the last against a stand-in portal on a
// private D-Bus.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/wayland/PortalScreenshot.h"
#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/Snapshot.h"
#include "platform/wayland/WaylandSystem.h"
#include "runtime/ImageFile.h"
#include "tests/support/TempFolder.h"

namespace morravix::wayland {
namespace {

Bitmap filled(std::int32_t width, std::int32_t height, Pixel colour) { return Bitmap(width, height, colour); }

TEST(WaylandSnapshotTest, CapturesLandAtTheirPlacesAndTheRestIsBlack) {
    // A Rect here is left, top, right, bottom with the last two exclusive: {4, 1, 6, 3} covers x 4
    // to 5 and y 1 to 2, so it takes a 2 by 2 picture without stretching.
    const Bitmap layout = composeLayout({6, 3}, {{{0, 0, 4, 3}, filled(4, 3, 0x00112233)}, {{4, 1, 6, 3}, filled(2, 2, 0x00445566)}});
    ASSERT_EQ(layout.width(), 6);
    ASSERT_EQ(layout.height(), 3);
    struct Row {
        std::int32_t x, y;
        Pixel expected;
    };
    const Row rows[] = {
        {0, 0, 0x00112233}, {3, 2, 0x00112233}, // the first output
        {4, 1, 0x00445566}, {5, 2, 0x00445566}, // the second
        {4, 0, kBlack},     {5, 0, kBlack},     // above the second: no output there
    };
    for (const Row& row : rows) EXPECT_EQ(layout.pixel(row.x, row.y), row.expected) << row.x << "," << row.y;
}

TEST(WaylandSnapshotTest, APictureOfAnotherSizeIsStretchedToItsPlace) {
    // The portal's picture of the layout at half the canvas's scale, nearest pixel.
    Bitmap picture(2, 2, 0x000000FF);
    // Paints the right column, x = 1, and leaves the left one 0x000000FF, so the two halves can be
    // told apart after stretching.
    picture.fillRect({1, 0, 2, 2}, 0x00FF0000);
    const Bitmap layout = composeLayout({4, 4}, {{{0, 0, 4, 4}, picture}});
    // Each picture pixel covers a 2 by 2 block of the canvas: (1, 3) falls in picture pixel (0,
    // 1), and (2, 0), the first column of the right half, in (1, 0).
    EXPECT_EQ(layout.pixel(1, 3), 0x000000FFu);
    EXPECT_EQ(layout.pixel(2, 0), 0x00FF0000u);
}

// Builds an output as if the compositor had finished describing it: the logical rectangle is in
// layout units, the mode in real pixels. Without ready set, the layout would pass it over.
Output output(Rect logical, std::int32_t modeWidth, std::int32_t modeHeight, std::int32_t scale = 1) {
    Output described;
    described.logical = logical;
    described.modeWidth = modeWidth;
    described.modeHeight = modeHeight;
    described.scale = scale;
    described.ready = true;
    return described;
}

TEST(WaylandCanvasTest, EachOutputsPixelsAreItsOwnAtTheLargestScale) {
    struct Case {
        const char* what;
        std::list<Output> outputs;
        // One place for each ready output, in list order; an output not ready has no entry here.
        std::vector<Rect> places;
        Size size;
    };
    // The canvas scale is the largest ratio of mode to logical size, and logical positions are
    // multiplied by it while each output keeps its own mode size. With scales 1 and 2 side by
    // side, the second output's x of 640 becomes 1280 and its right edge 1280 + 800 = 2080, while
    // the first still ends at 640. At 1.5 the integer scale field says 2, yet the width expected
    // is the mode's 1280 and not 853 * 2.
    const Case cases[] = {
        {"scale 1, the second lower right of the first, the layout from (-2, 0)",
         {output({-2, 0, 2, 3}, 4, 3), output({2, 1, 4, 3}, 2, 2)},
         {{0, 0, 4, 3}, {4, 1, 6, 3}},
         {6, 3}},
        {"scale 2", {output({0, 0, 640, 360}, 1280, 720, 2)}, {{0, 0, 1280, 720}}, {1280, 720}},
        // 1.5 rounds to 853 logical pixels, and the canvas keeps the mode's 1280.
        {"scale 1.5", {output({0, 0, 853, 480}, 1280, 720, 2)}, {{0, 0, 1280, 720}}, {1280, 720}},
        {"scales 1 and 2 side by side: the first leaves a margin no output shows",
         {output({0, 0, 640, 480}, 640, 480), output({640, 0, 1040, 300}, 800, 600, 2)},
         {{0, 0, 640, 480}, {1280, 0, 2080, 600}},
         {2080, 600}},
        {"an output not yet described counts for nothing", {output({0, 0, 4, 4}, 4, 4), Output{}}, {{0, 0, 4, 4}}, {4, 4}},
    };
    for (const Case& c : cases) {
        const CanvasLayout layout = CanvasLayout::of(c.outputs);
        EXPECT_EQ(layout.size, c.size) << c.what;
        auto place = c.places.begin();
        for (const Output& described : c.outputs) {
            // A skipped output must not advance place, or the later outputs would be compared with
            // the wrong rectangles; the end check keeps the iterator from being read past the
            // list.
            if (!described.ready || place == c.places.end()) continue;
            EXPECT_EQ(layout.place(described), *place++) << c.what;
        }
    }
}

TEST(KWinScreenshotTest, RawImagesOfThe32BitFormatsAreRead) {
    // Two pixels a row, a padding word after them; red 0x11, green 0x22, blue 0x33 first.
    const std::string words("\x33\x22\x11\xFF\x66\x55\x44\xFF\0\0\0\0"
                            "\x03\x02\x01\xFF\x06\x05\x04\xFF\0\0\0\0", 24);
    // The same picture with red first in memory. The explicit length of 24 is needed in both
    // strings, as their zero bytes would otherwise end them early.
    const std::string bytes("\x11\x22\x33\xFF\x44\x55\x66\xFF\0\0\0\0"
                            "\x01\x02\x03\xFF\x04\x05\x06\xFF\0\0\0\0", 24);
    // Each row is 12 bytes: two 4-byte pixels and 4 of padding. Pixel (1, 1) therefore starts at
    // byte 12 + 4 = 16; a reader that ignored the padding would look at byte 12 and get
    // 0x00010203. The fourth byte of a pixel, 0xFF, must not reach the result.
    for (const auto& [format, data] : {std::pair{4u, words}, {6u, words}, {17u, bytes}, {18u, bytes}}) {
        const std::optional<Bitmap> picture = bitmapOfRawImage(data, 2, 2, 12, format);
        ASSERT_TRUE(picture) << format;
        EXPECT_EQ(picture->pixel(0, 0), 0x00112233u) << format;
        EXPECT_EQ(picture->pixel(1, 0), 0x00445566u) << format;
        EXPECT_EQ(picture->pixel(1, 1), 0x00040506u) << format;
    }
    EXPECT_FALSE(bitmapOfRawImage(words, 2, 2, 12, 13)) << "a 24-bit format";
    // Twenty bytes still hold every pixel, since just the last row's padding is cut off, but data
    // shorter than 12 * 2 = 24 bytes is refused all the same.
    EXPECT_FALSE(bitmapOfRawImage(words.substr(0, 20), 2, 2, 12, 6)) << "the pipe ended early";
    EXPECT_FALSE(bitmapOfRawImage(words, 2, 2, 4, 6)) << "rows shorter than their pixels";
}

// Sets an environment variable, or unsets it when value is null, for the life of the object, then
// puts back what was there. The environment belongs to the whole process, so nested objects must
// end in reverse order, as locals do. A copy would restore the old value a second time, hence no
// copying.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name) {
        // Copied before the change, because setenv and unsetenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Environment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    // Empty when the variable was not set at all, which the destructor must tell apart from one
    // set to an empty string.
    std::optional<std::string> old_;
};

TEST(WaylandLockTest, OneLockFilePerSessionInTheRuntimeFolder) {
    struct Row {
        const char* runtime;
        const char* display;
        std::string expected;
    };
    // An unset display counts as wayland-0, and a display given as a path has its slashes turned
    // into underscores so that the lock stays one file name. Without an absolute runtime folder
    // the path is empty.
    const Row rows[] = {
        {"/run/user/1000", "wayland-1", "/run/user/1000/morravix-wayland-1.lock"},
        {"/run/user/1000", nullptr, "/run/user/1000/morravix-wayland-0.lock"},
        {"/run/user/1000", "/tmp/sock/wl", "/run/user/1000/morravix-_tmp_sock_wl.lock"},
        {nullptr, "wayland-1", ""},
        {"relative", "wayland-1", ""}, // not a place to trust
    };
    for (const Row& row : rows) {
        const Environment runtime("XDG_RUNTIME_DIR", row.runtime);
        const Environment display("WAYLAND_DISPLAY", row.display);
        EXPECT_EQ(saverLockPath(), row.expected) << (row.runtime ? row.runtime : "(unset)");
    }
}

TEST(PortalScreenshotTest, FileUrisNameLocalPaths) {
    struct Row {
        const char* uri;
        const char* expected;
    };
    const Row rows[] = {
        {"file:///tmp/Screenshot.png", "/tmp/Screenshot.png"},
        {"file:///home/a%20b/%E5%86%99.png", "/home/a b/\xE5\x86\x99.png"},
        {"file://localhost/tmp/x.png", "/tmp/x.png"},
        {"file:///tmp/100%.png", "/tmp/100%.png"}, // a stray % stays
        {"file://otherhost/tmp/x.png", ""},
        {"file://%2Ftmp/x.png", ""},
        {"file:///tmp/x%00.png", ""},
        {"https://example.invalid/x.png", ""},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(localPathOfFileUri(row.uri), row.expected) << row.uri;
}

// The portal's side: answers Screenshot with the request object's path and then its
// Response signal, as xdg-desktop-portal does.
struct FakePortal {
    // The test sets response and uri before it calls portalScreenshot, and the handler reads them
    // on the server thread while answering that call.
    std::uint32_t response = 0;
    std::string uri;
    bool answers = true;
    // Written on the server thread and read by the test, hence atomic, like calls.
    std::atomic<bool> askedInteractive{false};
    std::atomic<int> calls{0};
    sd_bus* bus = nullptr;
};

// Runs on the server thread from sd_bus_process, with data pointing at the fixture's portal_. The
// arguments have to be read in signature order: the parent window string first, then the options.
int onScreenshot(sd_bus_message* message, void* data, sd_bus_error*) {
    FakePortal& portal = *static_cast<FakePortal*>(data);
    ++portal.calls;
    const char* parent = nullptr;
    sd_bus_message_read(message, "s", &parent);
    std::string token;
    sd_bus_message_enter_container(message, 'a', "{sv}");
    // Entering returns 0 at the end of the array, which ends the loop.
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(message, "s", &key);
        if (std::string(key) == "handle_token") {
            const char* value = nullptr;
            sd_bus_message_read(message, "v", "s", &value);
            token = value;
        } else if (std::string(key) == "interactive") {
            int value = 0;
            sd_bus_message_read(message, "v", "b", &value);
            portal.askedInteractive = value != 0;
        } else {
            // An option of no interest must still be consumed, since a container cannot be left
            // before its end.
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    // A unique name such as ":1.5" loses its colon and has its dots replaced, giving "1_5".
    // Together with the caller's token this makes a request path the caller can work out before
    // the call, and so listen there in time for the signal.
    std::string sender = sd_bus_message_get_sender(message) + 1;
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    const std::string request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    sd_bus_reply_method_return(message, "o", request.c_str());
    if (portal.answers) {
        // After the signature come the response, the number of dictionary entries, then the key,
        // the variant's type and its value. The uri is sent even with a refusal, so the caller has
        // to heed the response code.
        sd_bus_emit_signal(portal.bus, request.c_str(), "org.freedesktop.portal.Request", "Response", "ua{sv}",
                           portal.response, 1, "uri", "s", portal.uri.c_str());
    }
    return 1;
}

const sd_bus_vtable portalVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Screenshot", "sa{sv}", "o", onScreenshot, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// A private session bus (dbus-daemon) and, when asked, the portal on it in a thread.
class PortalScreenshotBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        socket_ = folder_.file("bus");
        const std::string address = "--address=unix:path=" + socket_;
        daemon_ = fork();
        if (daemon_ == 0) {
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", address.c_str(),
                   static_cast<char*>(nullptr));
            // Reached when exec fails; _exit keeps the child from running the test program's own
            // exit handlers or going on with the tests.
            _exit(127);
        }
        ASSERT_GT(daemon_, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(socket_)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "dbus-daemon did not start";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        busAddress_.emplace("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_).c_str());
    }

    // Runs even when SetUp failed, so each step checks that there is something to undo. The thread
    // is joined before the connection it uses is closed, and the daemon goes last.
    void TearDown() override {
        stop_ = true;
        if (server_.joinable()) server_.join();
        if (portal_.bus != nullptr) sd_bus_flush_close_unref(portal_.bus);
        busAddress_.reset();
        // The guard matters: after a failed fork daemon_ is -1, and kill with -1 would signal
        // every process the user may signal.
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }

    // The object and the name are in place before the thread starts, so a test may ask for a
    // screenshot as soon as this returns. From then until the join the connection belongs to the
    // thread, as sd-bus connections are not to be shared between threads.
    void servePortal() {
        ASSERT_GE(sd_bus_open_user(&portal_.bus), 0);
        ASSERT_GE(sd_bus_add_object_vtable(portal_.bus, nullptr, "/org/freedesktop/portal/desktop",
                                           "org.freedesktop.portal.Screenshot", portalVtable, &portal_),
                  0);
        ASSERT_GE(sd_bus_request_name(portal_.bus, "org.freedesktop.portal.Desktop", 0), 0);
        server_ = std::thread([this] {
            while (!stop_) {
                // Keeps processing while there is work, then waits at most 50000 microseconds, so
                // stop_ is noticed within about 50 ms.
                if (sd_bus_process(portal_.bus, nullptr) > 0) continue;
                sd_bus_wait(portal_.bus, 50000);
            }
        });
    }

    std::string savedPicture() {
        Bitmap picture(3, 2, 0x00102030);
        // One odd pixel in the last corner shows a flipped or shifted picture; the space in the
        // file name below makes the URI need an escape.
        picture.setPixel(2, 1, 0x00FFEEDD);
        const std::string path = folder_.file("shot 1.png");
        savePng(path, picture);
        return path;
    }

    testing::TempFolder folder_;
    std::string socket_;
    pid_t daemon_ = -1;
    std::optional<Environment> busAddress_;
    FakePortal portal_;
    std::thread server_;
    std::atomic<bool> stop_{false};
};

TEST_F(PortalScreenshotBusTest, ThePortalsPictureIsTheSnapshotAndGoesOnceRead) {
    const std::string path = savedPicture();
    // Read beforehand, as the file is expected to be gone after the call.
    const Bitmap saved = loadImageFile(path);
    portal_.uri = "file://" + path.substr(0, path.find(' ')) + "%20" + path.substr(path.find(' ') + 1);
    servePortal();
    const std::optional<Bitmap> shot = portalScreenshot();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(*shot, saved);
    EXPECT_EQ(shot->pixel(2, 1), 0x00FFEEDDu);
    EXPECT_EQ(portal_.calls, 1);
    EXPECT_FALSE(portal_.askedInteractive) << "nobody is there to answer a dialog";
    EXPECT_FALSE(std::filesystem::exists(path)) << "the screenshot was left on disk";
}

TEST_F(PortalScreenshotBusTest, APictureMadeBeforeTheRequestIsTheUsersAndStays) {
    // A portal that names an older file (a link, or a bug): it is the user's and is kept.
    const std::string path = savedPicture();
    // Must follow savedPicture, since writing the file sets its time to now.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    portal_.uri = "file://" + path.substr(0, path.find(' ')) + "%20" + path.substr(path.find(' ') + 1);
    servePortal();
    ASSERT_TRUE(portalScreenshot().has_value());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(PortalScreenshotBusTest, NoPictureWhenThePortalSaysNoOrSendsNoImage) {
    struct Row {
        std::uint32_t response;
        bool image;
        const char* what;
    };
    // Each row has one reason to fail: the first two offer a good picture with a nonzero response,
    // the third a zero response with a text file.
    const Row rows[] = {{1, true, "cancelled"}, {2, true, "failed"}, {0, false, "not an image"}};
    const std::string path = savedPicture();
    const std::string notImage = folder_.write("notes.txt", "no picture");
    servePortal();
    for (const Row& row : rows) {
        portal_.response = row.response;
        portal_.uri = "file://" + (row.image ? path : notImage);
        EXPECT_FALSE(portalScreenshot().has_value()) << row.what;
    }
}

// The daemon runs but servePortal is not called, so TearDown finds no thread to join and no portal
// connection to close.
TEST_F(PortalScreenshotBusTest, NoPictureWithoutAPortal) {
    // Nobody owns the portal's name: the bus answers the call with an error.
    EXPECT_FALSE(portalScreenshot().has_value());
}

} // namespace
} // namespace morravix::wayland
