// The X11 backend against a real X server (a private Xvfb per test): pixel layouts,
// the snapshot, the single-instance test, and the saver window's event road.
// GoogleTest first: Xlib's macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/QtUi.h"
#include "platform/x11/ImageLoader.h"
#include "platform/x11/X11Application.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Pixels.h"
#include "platform/x11/X11Refresh.h"
#include "platform/x11/X11System.h"
#include "tests/platform/x11/XvfbServer.h"
#include "tests/support/TempFolder.h"

namespace morravix::x11 {
namespace {

// Masks stand in the order red, green, blue. In kBgr888 red is the low byte, so the value 0x563412
// reads as the pixel 0x123456; kRgb565 gives red and blue five bits each and green six.
constexpr ColourMasks kRgb888{0xFF0000, 0x00FF00, 0x0000FF};
constexpr ColourMasks kBgr888{0x0000FF, 0x00FF00, 0xFF0000};
constexpr ColourMasks kRgb565{0xF800, 0x07E0, 0x001F};

// One row serves both directions: the first test turns value into pixel, the second pixel into
// value. A Pixel is 0xRRGGBB whatever the masks are.
struct ValueCase {
    ColourMasks masks;
    unsigned long value;
    Pixel pixel;
};

TEST(X11PixelsTest, ValuesOfEveryLayoutReadAsRgb) {
    // For 0x8410 the channels are 16 of 31, 32 of 63 and 16 of 31. 16 * 255 / 31 is 131.6, so
    // 0x84; 32 * 255 / 63 is 129.5, so 0x82; together 0x848284.
    const ValueCase cases[] = {
        {kRgb888, 0x123456, 0x123456}, {kBgr888, 0x563412, 0x123456}, {kRgb565, 0xF800, 0xFF0000},
        {kRgb565, 0x07E0, 0x00FF00},   {kRgb565, 0x001F, 0x0000FF},   {kRgb565, 0x0000, 0x000000},
        {kRgb565, 0x8410, 0x848284}, // half channels scale to the nearest 8-bit value
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(pixelFromValue(c.value, c.masks), c.pixel) << std::hex << c.value;
    }
}

TEST(X11PixelsTest, PixelsBecomeValuesOfEveryLayout) {
    // The grey 0x808080 becomes 0x8410, which reads back as 0x848284 in the test above. A 16-bit
    // screen therefore does not return an arbitrary pixel unchanged, and the server tests below
    // draw in colours whose channels are 0 or 0xFF.
    const ValueCase cases[] = {
        {kRgb888, 0x123456, 0x123456}, {kBgr888, 0x563412, 0x123456}, {kRgb565, 0xF800, 0xFF0000},
        {kRgb565, 0x8410, 0x808080},   {kRgb565, 0xFFFF, 0xFFFFFF},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(valueFromPixel(c.pixel, c.masks), c.value) << std::hex << c.pixel;
    }
}

TEST(X11DisplayTest, WindowIdsAreDecimalOrHex) {
    // The whole text must be the number: blanks, signs and trailing letters are refused, and hex
    // digits need the 0x prefix. Zero is refused because X uses it for "no window", and 4294967296
    // because it is 2^32, one more than 32 bits hold.
    const std::pair<const char*, std::optional<Window>> cases[] = {
        {"4194305", 4194305}, {"0x400001", 0x400001}, {"0X1f", 0x1F}, {"", std::nullopt},
        {"0", std::nullopt},  {"0x", std::nullopt},   {" 12", std::nullopt}, {"12 ", std::nullopt},
        {"-5", std::nullopt}, {"+5", std::nullopt},   {"1f", std::nullopt},  {"0x1g", std::nullopt},
        {"4294967296", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseWindowId(text), expected) << '"' << text << '"';
}

TEST(ImageLoaderTest, GeometryIsWidthByHeightPlusLeftPlusTop) {
    // A Rect is left, top, right, bottom, so 317x317+124+0 ends at 124 + 317 = 441. A negative
    // offset follows its plus sign: 10x20+-5+-6 gives right 10 - 5 = 5 and bottom 20 - 6 = 14.
    // Sizes must be above zero, both offsets must be there, and a number too large is refused
    // rather than wrapped.
    const std::pair<const char*, std::optional<Rect>> cases[] = {
        {"565x317+0+0", Rect{0, 0, 565, 317}}, {"317x317+124+0", Rect{124, 0, 441, 317}},
        {"10x20+-5+-6", Rect{-5, -6, 5, 14}},  {"", std::nullopt},
        {"565x317", std::nullopt},             {"565x317+0", std::nullopt},
        {"0x317+0+0", std::nullopt},           {"565x-3+0+0", std::nullopt},
        {"565x317+0+0 ", std::nullopt},        {" 565x317+0+0", std::nullopt},
        {"565X317+0+0", std::nullopt},         {"99999999999x1+0+0", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseImageGeometry(text), expected) << '"' << text << '"';
}

// One of eight pure colours per 7 x 5 block: exact in every TrueColor depth.
Pixel blockColour(int x, int y) {
    // The three bits of the index switch red, green and blue. Pixel (14, 5) has index 2 + 1 = 3,
    // so green and blue: 0x00FFFF.
    const int index = (x / 7 + y / 5) % 8;
    return ((index & 4) ? 0xFF0000u : 0u) | ((index & 2) ? 0x00FF00u : 0u) | ((index & 1) ? 0x0000FFu : 0u);
}

// An Xvfb screen, with or without MIT-SHM.
struct ServerCase {
    // Width x height x depth, as Xvfb takes its screen. The snapshot tests expect 320 x 200, so
    // another size here means changing them too.
    const char* geometry;
    bool sharedMemory;
};

// Gives each test its own X server and two connections to it: the one the backend under test uses,
// and a second client that makes windows, properties and drawings as other programs would.
// Requests on two connections have no order between them, so helpers and tests call XSync on the
// second one before the backend looks. The X11Application is made on first use, since many tests
// need just the X11System.
class X11ServerTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        // snapshotScreen() follows this variable, so a value inherited from the shell would send
        // it to a window that does not exist on the private server.
        unsetenv("XSCREENSAVER_WINDOW");
        // The server comes first because XOpenDisplay(nullptr) connects to whatever display the
        // environment names at that moment.
        server_ = std::make_unique<testing::XvfbServer>(GetParam().geometry, GetParam().sharedMemory);
        ASSERT_TRUE(server_->running()) << "Xvfb did not start";
        std::optional<X11Display> opened = X11Display::open();
        ASSERT_TRUE(opened.has_value());
        connection_ = std::make_unique<X11Display>(std::move(*opened));
        // A second client stands for the rest of the desktop.
        other_ = XOpenDisplay(nullptr);
        ASSERT_NE(other_, nullptr);
        system_ = std::make_unique<X11System>(*connection_, qt_, std::vector<std::string>{"morravix", "/s"});
    }
    void TearDown() override {
        // The reverse of the order of construction: the application was given the system and the
        // connection, the system was given the connection, and both connections need a live server
        // to close against. GoogleTest calls TearDown after a failed ASSERT in SetUp as well, so
        // members may still be null here.
        application_.reset();
        system_.reset();
        if (other_ != nullptr) XCloseDisplay(other_);
        connection_.reset();
        server_.reset();
        unsetenv("XSCREENSAVER_WINDOW");
    }

    Window otherRoot() const { return DefaultRootWindow(other_); }
    int depth() const { return DefaultDepth(other_, DefaultScreen(other_)); }
    // The value of a pure colour in the server's layout, worked out by hand per depth.
    unsigned long pureValue(Pixel colour) const {
        // Valid for colours whose channels are 0 or 0xFF: at depth 16 a channel with any bit set
        // becomes its full mask, so 0x00FFFF gives 0x07E0 | 0x001F = 0x07FF. It does not go
        // through valueFromPixel, so a mistake there cannot cancel itself out in the comparison.
        if (depth() != 16) return colour;
        return ((colour & 0xFF0000) ? 0xF800u : 0u) | ((colour & 0x00FF00) ? 0x07E0u : 0u) |
               ((colour & 0x0000FF) ? 0x001Fu : 0u);
    }

    void paintRootWithBlocks() {
        const int screen = DefaultScreen(other_);
        const int width = DisplayWidth(other_, screen), height = DisplayHeight(other_, screen);
        const Pixmap pixmap = XCreatePixmap(other_, otherRoot(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                            static_cast<unsigned>(depth()));
        GC gc = XCreateGC(other_, pixmap, 0, nullptr);
        // The steps must match the 7 x 5 blocks of blockColour, which is asked for each block's
        // top left pixel. The last column starts at x = 315 and the server clips what passes the
        // right edge.
        for (int y = 0; y < height; y += 5) {
            for (int x = 0; x < width; x += 7) {
                XSetForeground(other_, gc, pureValue(blockColour(x, y)));
                XFillRectangle(other_, pixmap, gc, x, y, 7, 5);
            }
        }
        XSetWindowBackgroundPixmap(other_, otherRoot(), pixmap);
        // Setting a background does not repaint the window; clearing it does. The pixmap may be
        // freed right after, as the server keeps its contents for as long as the window uses it.
        XClearWindow(other_, otherRoot());
        XFreeGC(other_, gc);
        XFreePixmap(other_, pixmap);
        XSync(other_, False);
    }

    // The window is 100 x 50 at (30, 40) without a border and is not mapped, so a test that needs
    // it visible maps it itself. A parent of 0 means the root, and a null className leaves the
    // class property off altogether.
    Window topLevel(const char* className, Window parent = 0) {
        const Window window = XCreateSimpleWindow(other_, parent != 0 ? parent : otherRoot(), 30, 40, 100, 50, 0, 0, 0);
        if (className != nullptr) {
            // XClassHint wants writable strings, hence the local copies; XSetClassHint sends their
            // contents, so they need not outlive the call.
            char name[] = "test";
            std::string klass = className;
            XClassHint hint{name, klass.data()};
            XSetClassHint(other_, window, &hint);
        }
        XSync(other_, False);
        return window;
    }

    X11Application& application() {
        if (!application_) application_ = std::make_unique<X11Application>(*system_, *connection_, qt_);
        return *application_;
    }

    std::unique_ptr<testing::XvfbServer> server_;
    std::unique_ptr<X11Display> connection_;
    Display* other_ = nullptr;
    qt::QtUi qt_;
    std::unique_ptr<X11System> system_;
    std::unique_ptr<X11Application> application_;
};

TEST_P(X11ServerTest, SnapshotHoldsTheRootsPixels) {
    paintRootWithBlocks();
    const Bitmap snapshot = system_->snapshotScreen();
    ASSERT_EQ(snapshot.width(), 320);
    ASSERT_EQ(snapshot.height(), 200);
    for (int y = 0; y < snapshot.height(); ++y) {
        for (int x = 0; x < snapshot.width(); ++x) {
            // ASSERT stops at the first wrong pixel; EXPECT could report up to 64000 of them.
            ASSERT_EQ(snapshot.pixel(x, y), blockColour(x, y)) << x << "," << y;
        }
    }
}

// In a window xscreensaver lends, its image preferences decide. Without its loader (and with
// a loader that fails) the screenshot it left on the window is taken when grabbing is
// allowed, the screen when it left none, and black when grabbing is not allowed.
TEST_P(X11ServerTest, ALentWindowsDesktopFollowsXscreensaversPreferences) {
    paintRootWithBlocks();
    const Window host = topLevel("XScreenSaver");
    const Pixmap screenshot = XCreatePixmap(other_, host, 320, 200, static_cast<unsigned>(depth()));
    GC gc = XCreateGC(other_, screenshot, 0, nullptr);
    XSetForeground(other_, gc, pureValue(0x00FF00));
    XFillRectangle(other_, screenshot, gc, 0, 0, 320, 200);
    XFreeGC(other_, gc);
    // Xlib takes format 32 data as an array of longs, and a Pixmap id is an unsigned long, so its
    // address can be passed as it is.
    XChangeProperty(other_, host, XInternAtom(other_, "_SCREENSAVER_SCREENSHOT", False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&screenshot), 1);
    const Window bare = topLevel("XScreenSaver");

    testing::TempFolder home;
    const std::string failingLoader = home.write("failing-loader", "#!/bin/sh\nexit 1\n");
    ::chmod(failingLoader.c_str(), 0755);
    const char* oldHome = std::getenv("HOME");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.root().c_str(), 1);

    enum class Shows { Screenshot, Screen, Black };
    struct Case {
        Window window;
        const char* preferences;
        std::vector<std::string> loaders;
        Shows shows;
    };
    // The two cases that expect black use the window that does carry a green screenshot, so they
    // show that the preference forbids it and not merely that there was nothing to take.
    const Case cases[] = {
        {host, "grabDesktopImages: True\n", {}, Shows::Screenshot},
        {bare, "grabDesktopImages: True\n", {}, Shows::Screen},
        {host, "grabDesktopImages: True\n", {failingLoader}, Shows::Screenshot},
        {host, "grabDesktopImages: False\nchooseRandomImages: False\n", {}, Shows::Black},
        {host, "grabDesktopImages: False\nchooseRandomImages: True\nimageDirectory: /pics\n", {failingLoader}, Shows::Black},
    };
    // One X11System serves all the cases while the preferences file, the loader list and the
    // window id change under it, so the test holds only if snapshotScreen() reads them afresh on
    // each call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferences);
        home.write(".xscreensaver", c.preferences);
        system_->setImageLoaderPlaces(c.loaders);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", c.window);
        setenv("XSCREENSAVER_WINDOW", id, 1);
        const Bitmap snapshot = system_->snapshotScreen();
        ASSERT_EQ(snapshot.width(), 320);
        // The root is black at (0, 0), blue at (8, 0), where the index is 1, and red at (319,
        // 199), where it is (45 + 39) % 8 = 4. The last two points are the ones that tell the
        // screen from a black snapshot.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 0}, std::pair{319, 199}}) {
            const Pixel expected = c.shows == Shows::Screenshot ? 0x00FF00u
                                   : c.shows == Shows::Screen   ? blockColour(x, y)
                                                                : 0u;
            EXPECT_EQ(snapshot.pixel(x, y), expected) << x << "," << y;
        }
    }
    setenv("HOME", savedHome.c_str(), 1);
}

// The rectangle the loader names on the window, within the drawable; all of it when the
// window names none or something unreadable, none when it lies wholly outside.
TEST_P(X11ServerTest, TheLoadersImageLiesWhereItsWindowSays) {
    const Window window = topLevel("XScreenSaver");
    const Atom geometry = XInternAtom(other_, "_SCREENSAVER_IMAGE_GEOMETRY", False);
    struct Case {
        std::optional<std::string> said;
        Atom type;
        Rect expected;
    };
    // The drawable is 100 x 50. 100x80+0+-15 spans -15 to 65 downwards and is cut to 0 to 50;
    // 40x40+90+30 would reach (130, 70) and is cut to (100, 50); 40x40+100+0 begins on the right
    // edge and leaves an empty Rect. In the last case the text is good but the property's type is
    // not a string, so it counts as unreadable.
    const Case cases[] = {
        {std::nullopt, XA_STRING, {0, 0, 100, 50}},
        {"60x50+20+0", XA_STRING, {20, 0, 80, 50}},
        {"100x80+0+-15", XA_STRING, {0, 0, 100, 50}},
        {"40x40+90+30", XA_STRING, {90, 30, 100, 50}},
        {"40x40+100+0", XA_STRING, {}},
        {"garbage", XA_STRING, {0, 0, 100, 50}},
        {"60x50+20+0", XA_ATOM, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.value_or("(none)"));
        if (c.said) {
            XChangeProperty(other_, window, geometry, c.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.said->data()), static_cast<int>(c.said->size()));
        } else {
            // Without this a case that says nothing would read the text of the case before it.
            XDeleteProperty(other_, window, geometry);
        }
        XSync(other_, False);
        EXPECT_EQ(loadedImageRect(*connection_, window, {100, 50}), c.expected);
    }
    // A window that is gone says nothing.
    XDestroyWindow(other_, window);
    XSync(other_, False);
    // Asking about a destroyed window raises an X error, and Xlib's default handler ends the
    // process, so reaching the comparison already shows that the error was caught.
    EXPECT_EQ(loadedImageRect(*connection_, window, {100, 50}), (Rect{0, 0, 100, 50}));
}

TEST_P(X11ServerTest, OnlyATopLevelWindowOfTheSaverClassCounts) {
    EXPECT_FALSE(system_->fullScreenSaverExists());
    const Window host = topLevel("Host");
    // Neither a child of the right class, nor a top-level window whose class merely begins with
    // the name, nor one without a class may count. The windows are unmapped, so the search cannot
    // depend on visibility.
    topLevel("TDesktopWindow", host); // a preview's window is a child
    topLevel("TDesktopWindowX");
    topLevel(nullptr);
    EXPECT_FALSE(system_->fullScreenSaverExists());
    const Window saver = topLevel("TDesktopWindow");
    EXPECT_TRUE(system_->fullScreenSaverExists());
    XDestroyWindow(other_, saver);
    XSync(other_, False);
    EXPECT_FALSE(system_->fullScreenSaverExists());
}

TEST_P(X11ServerTest, LinuxHasNoRegistryAndNoProviderLibraries) {
    EXPECT_EQ(system_->readUserDword("Control Panel\\desktop", "ScreenSaveUsePassword").status, RegistryStatus::KeyMissing);
    EXPECT_EQ(system_->loadLibrary("PASSWORD.CPL"), nullptr);
    EXPECT_EQ(system_->systemDirectory(), "");
}

TEST_P(X11ServerTest, WindowRectOfForeignWindowsAndOfNone) {
    const Window window = topLevel("Host");
    XMapWindow(other_, window);
    XSync(other_, False);
    // Right and bottom are 30 + 100 and 40 + 50. Nothing on the private server manages windows, so
    // the window stays where it was created.
    EXPECT_EQ(application().windowRect(window), (Rect{30, 40, 130, 90}));
    // Ids that name no window answer zeros and leave the program running.
    EXPECT_EQ(application().windowRect(0x7FFFFFF), Rect{});
    application().showWindow(0x7FFFFFF, true);
    EXPECT_EQ(application().windowRect(0), Rect{});
}

// Xvfb's RandR modes carry no timings; its Present extension counts frames at 60 Hz.
TEST_P(X11ServerTest, RefreshPeriodOfAServerWithoutModeRatesComesFromItsFrameCounter) {
    const Window window = topLevel("Saver");
    XMapWindow(other_, window);
    XSync(other_, False);
    const std::uint32_t period = displayRefreshPeriodUs(connection_->display(), window);
    // 60 Hz is 16667 microseconds a frame; the bounds allow roughly 54 to 67 Hz.
    EXPECT_GT(period, 15'000u);
    EXPECT_LT(period, 18'500u);
}

INSTANTIATE_TEST_SUITE_P(Servers, X11ServerTest,
                         ::testing::Values(ServerCase{"320x200x24", true}, ServerCase{"320x200x16", true},
                                           ServerCase{"320x200x24", false}));

// A private server with a 120 x 90 window to present on.
class X11PresenterTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running());
        std::optional<X11Display> connection = X11Display::open();
        ASSERT_TRUE(connection.has_value());
        connection_.emplace(std::move(*connection));
        display_ = connection_->display();
        visual_ = DefaultVisual(display_, DefaultScreen(display_));
        depth_ = DefaultDepth(display_, DefaultScreen(display_));
        window_ = XCreateSimpleWindow(display_, connection_->root(), 0, 0, 120, 90, 0, 0, 0);
        // XGetImage fails on a window that is not viewable, so the window is mapped, and the sync
        // waits until the server has done it, before a test calls shown().
        XMapWindow(display_, window_);
        XSync(display_, False);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
    }
    void TearDown() override {
        if (gc_ != nullptr) XFreeGC(display_, gc_);
    }
    // What the window shows in the width x height area at (x, y).
    Bitmap shown(int x, int y, int width, int height) {
        // The area must lie within the 120 x 90 window, or XGetImage fails. It runs on the
        // presenter's own connection, so the server has handled the requests sent before it. The
        // image is converted by the visual's masks, which lets the result be compared with a
        // Bitmap at either depth.
        Bitmap area(width, height);
        XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "XGetImage failed";
            return area;
        }
        copyImageToBitmap(*image, ColourMasks::of(visual_), area);
        XDestroyImage(image);
        return area;
    }

    // Declared before the connection so that it is destroyed after it. TearDown runs before either
    // and frees the GC while the connection is open.
    testing::XvfbServer server_{GetParam().geometry, GetParam().sharedMemory};
    std::optional<X11Display> connection_;
    Display* display_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Window window_ = 0;
    GC gc_ = nullptr;
};

// Pure colours and greys that every TrueColor depth holds exactly.
Pixel exactColour(int x, int y) {
    const Pixel colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    // One step right moves the index by 3 and one step down by 5, neither a multiple of 8, so
    // neighbours in a row or column differ and a picture shifted by one pixel either way does not
    // match.
    return colours[(x * 3 + y * 5) % 8];
}

TEST_P(X11PresenterTest, PutsEveryPixelWhereItBelongs) {
    X11Presenter presenter(*connection_, visual_, depth_);
    EXPECT_EQ(presenter.usesSharedMemory(), GetParam().sharedMemory);
    // Sizes around one pass's worth of segments, and one put after the segments were reused.
    const std::pair<int, int> sizes[] = {{37, 23}, {1, 1}, {100, 80}, {37, 23}};
    // Moves the pattern along with each size. The second 37 x 23 bitmap starts at offset 3, so
    // pixels left over from the first one would show as a mismatch.
    int offset = 0;
    for (const auto& [width, height] : sizes) {
        Bitmap bitmap(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, exactColour(x + offset, y));
        presenter.put(window_, gc_, 10, 5, bitmap);
        presenter.settle();
        EXPECT_EQ(shown(10, 5, width, height), bitmap) << width << "x" << height;
        ++offset;
    }
    // More puts in one pass than there are segments: the presenter waits, nothing is lost.
    for (int i = 0; i < 100; ++i) {
        // A hundred 12 x 9 tiles fill the window exactly, ten to a row: put 37 lands at (84, 27).
        // The bitmap is a temporary that dies with the statement, so put() must have finished with
        // its pixels when it returns.
        presenter.put(window_, gc_, i % 10 * 12, i / 10 * 9, Bitmap(12, 9, exactColour(i, 0)));
    }
    presenter.settle();
    const Bitmap all = shown(0, 0, 120, 90);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(all.pixel(i % 10 * 12 + 6, i / 10 * 9 + 4), exactColour(i, 0)) << "put " << i;
    }
    // A new size once every segment is held: idle ones of the other sizes make room.
    const Bitmap late(7, 7, 0x00FFFF);
    presenter.put(window_, gc_, 50, 40, late);
    presenter.settle();
    EXPECT_EQ(shown(50, 40, 7, 7), late);
    EXPECT_LE(presenter.segmentCount(), 64u);
}

// Squares built in the target the presenter hands out show as built, tick after tick they
// are built in the same few segments, and nothing comes back for them.
TEST_P(X11PresenterTest, SquaresBuiltInTheTargetShowAndTicksReuseTheSameSegments) {
    X11Presenter presenter(*connection_, visual_, depth_);
    constexpr int kFigures = 5;
    constexpr int kTicks = 40;
    // Holds the address of each target's first row. The same address coming back means the same
    // memory was handed out again.
    std::set<const Pixel*> memory;
    for (int tick = 0; tick < kTicks; ++tick) {
        for (int figure = 0; figure < kFigures; ++figure) {
            // The reference is used just until presentTarget(), which takes no bitmap and shows
            // the square last handed out; so each target() is followed by its own presentTarget()
            // before the next.
            Bitmap& square = presenter.target(20, 15);
            ASSERT_EQ(square.width(), 20);
            ASSERT_EQ(square.height(), 15);
            memory.insert(square.row(0));
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 20; ++x) square.setPixel(x, y, exactColour(x + tick + figure, y));
            presenter.presentTarget(window_, gc_, figure * 22, 10);
        }
        // Sends the tick's requests without waiting for the server, so the next tick may ask for a
        // target while earlier puts are still under way.
        XFlush(display_);
    }
    // 200 squares: a ring of at most 64 segments, each of them used again and again.
    if (GetParam().sharedMemory && depth_ == 24) {
        EXPECT_LE(presenter.segmentCount(), 64u);
        // As many different addresses as segments: each segment was handed out at some time, and
        // no square was built in memory outside them.
        EXPECT_EQ(memory.size(), presenter.segmentCount());
    }
    // The puts ask for nothing back: once the server has done them nothing waits to be read,
    // so the connection of a running saver stays quiet between its ticks.
    XSync(display_, False);
    // XSync with False leaves arrived events in the queue, so a completion event for a put would
    // be counted here. With True they would be thrown away and the check would prove nothing.
    EXPECT_EQ(XPending(display_), 0);
    presenter.settle();
    const Bitmap all = shown(0, 0, 120, 90);
    for (int figure = 0; figure < kFigures; ++figure) {
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 20; ++x) {
                // What remains is the last tick, kTicks - 1 = 39. The corner of figure 0 has index
                // 39 * 3 % 8 = 5, which is yellow.
                ASSERT_EQ(all.pixel(figure * 22 + x, 10 + y), exactColour(x + kTicks - 1 + figure, y))
                    << "figure " << figure << " at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, X11PresenterTest,
                         ::testing::Values(ServerCase{"320x200x24", true}, ServerCase{"320x200x24", false},
                                           ServerCase{"320x200x16", true}));

// Records the saver window's events; ends the saver on a key, as the saver does.
class RecordingSaver final : public SaverFormEvents {
public:
    // A parent of 0 leaves the creation parameters alone, for the full-screen window; any other
    // handle turns the form into a child of that window, as a preview is.
    explicit RecordingSaver(Application& application, NativeHandle parent = 0) : application_(application), parent_(parent) {}
    std::vector<std::string> calls;
    SaverForm* form = nullptr;

    void SetCreationParams(CreationParams& params) override {
        calls.push_back("SetCreationParams");
        if (parent_ != 0) {
            params.style = (params.style & ~kWsPopup) | kWsChild;
            params.parent = parent_;
        }
    }
    void FormCreate(SaverForm& made) override {
        form = &made;
        calls.push_back("FormCreate");
        // Paired with showCursor(true) in FormDestroy. The count the tests read goes from 0 to -1
        // and back, so an ending that skipped FormDestroy would leave it at -1.
        application_.system().showCursor(false);
    }
    void FormPaint(Canvas& canvas) override {
        // Repeated paints in a row are noted once, as the number of exposures is up to the server.
        // back() needs a non-empty list, which holds because the creation calls come before the
        // first paint.
        if (calls.back() != "FormPaint") calls.push_back("FormPaint");
        canvas.fillRect({0, 0, 10, 10}, 0xFF0000);
    }
    void FormKeyDown() override {
        calls.push_back("FormKeyDown");
        form->close();
    }
    void FormMouseMove() override { calls.push_back("FormMouseMove"); }
    void FormClick() override { calls.push_back("FormClick"); }
    void FormCloseQuery(bool& canClose) override {
        calls.push_back("FormCloseQuery");
        canClose = true;
    }
    bool HandleSysCommand(std::uint32_t) override { return false; }
    void FormDestroy() override {
        calls.push_back("FormDestroy");
        application_.system().showCursor(true);
    }

private:
    Application& application_;
    NativeHandle parent_;
};

// Runs a real saver window through the application's loop and lets a test act on it from inside
// that loop. runSaver() creates the form, installs an idle handler that calls the test's function
// once with the window, and returns when the loop ends, so the recorded calls are complete when
// the test checks them.
class X11SaverWindowTest : public X11ServerTest {
protected:
    // Runs the loop; `poke` runs from the idle handler once the window shows.
    void runSaver(RecordingSaver& saver, const std::function<void(Window)>& poke) {
        SaverForm& form = application().createSaverForm(saver);
        bool poked = false;
        int idleCalls = 0;
        application().setIdleHandler([&](IdleCall& call) {
            // Asks to be called again within 20 ms even if no event comes, which keeps the count
            // below moving: 500 calls are about ten seconds at most. The handler refers to locals
            // of this function, so the loop must not run again after it returns without a new
            // handler.
            call.done = false;
            call.wakeAfterMs = 20;
            // Give up rather than hang if the event never arrives.
            if (++idleCalls > 500) application().terminate();
            if (!poked) {
                poked = true;
                poke(static_cast<Window>(form.handle()));
            }
        });
        application().run();
    }
    // Comes from the second client, so it travels through the server like a foreign event. The
    // keycode stays 0: the saver has to close on any key press, without looking at which key it
    // was.
    void sendKey(Window window) {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.window = window;
        event.xkey.display = other_;
        XSendEvent(other_, window, True, KeyPressMask, &event);
        XSync(other_, False);
    }
};

TEST_P(X11SaverWindowTest, AKeyClosesAndDestructionRestoresTheCursor) {
    RecordingSaver saver(application());
    Window shown = 0;
    runSaver(saver, [&](Window window) {
        shown = window;
        EXPECT_TRUE(system_->fullScreenSaverExists());
        EXPECT_EQ(system_->cursorCount(), -1);
        sendKey(window);
    });
    const std::vector<std::string> expected{"SetCreationParams", "FormCreate", "FormPaint", "FormKeyDown",
                                            "FormCloseQuery",    "FormDestroy"};
    // The whole list is compared, so a stray mouse move or click, or a second close query, fails
    // the test as surely as a missing call.
    EXPECT_EQ(saver.calls, expected);
    EXPECT_EQ(system_->cursorCount(), 0);
    EXPECT_NE(shown, 0u);
    EXPECT_FALSE(system_->fullScreenSaverExists());
}

TEST_P(X11SaverWindowTest, TerminationSignalEndsThroughDestruction) {
    RecordingSaver saver(application());
    // The signal is raised in the test's own process, inside the loop. Its default action would
    // kill the test program, so the backend must catch it and let the loop end through
    // FormDestroy, without asking FormCloseQuery.
    runSaver(saver, [](Window) { std::raise(SIGTERM); });
    ASSERT_FALSE(saver.calls.empty());
    EXPECT_EQ(saver.calls.back(), "FormDestroy");
    EXPECT_EQ(std::count(saver.calls.begin(), saver.calls.end(), "FormCloseQuery"), 0);
}

TEST_P(X11SaverWindowTest, PreviewFillsItsHostAndEndsWithIt) {
    const Window host = topLevel("Host");
    XMapWindow(other_, host);
    XSync(other_, False);
    RecordingSaver saver(application(), host);
    Size shownSize;
    runSaver(saver, [&](Window window) {
        shownSize = saver.form->clientSize();
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(other_, window, &root, &parent, &children, &count);
        // The list XQueryTree returns belongs to the caller, and is null when the window has no
        // children.
        if (children != nullptr) XFree(children);
        EXPECT_EQ(parent, host);
        EXPECT_FALSE(system_->fullScreenSaverExists());
        // The server destroys a window's children along with it, so the saver loses its window
        // without having asked to close and must still reach FormDestroy and leave the loop.
        XDestroyWindow(other_, host);
        XSync(other_, False);
    });
    EXPECT_EQ(shownSize, (Size{100, 50}));
    ASSERT_FALSE(saver.calls.empty());
    EXPECT_EQ(saver.calls.back(), "FormDestroy");
}

// Only the tests written for this fixture run here; those of the base fixture are not inherited
// and keep their own list of servers.
INSTANTIATE_TEST_SUITE_P(Servers, X11SaverWindowTest, ::testing::Values(ServerCase{"320x200x24", true}));

} // namespace
} // namespace morravix::x11
