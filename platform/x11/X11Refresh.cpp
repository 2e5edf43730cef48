/*
 * Finds the refresh period by asking RandR first and the Present extension only when RandR gives
 * nothing usable. The RandR path places the window on the root, finds the CRTCs it overlaps and
 * takes the fastest of their modes; the Present path times real frames on the window itself. Both
 * pass their result through the same plausibility check, and 0 stands for "not known", which is
 * what makes the second path run. Nothing is kept between calls, and a call can block while the
 * Present path waits for up to three notices in turn.
 */
#include "platform/x11/X11Refresh.h"

#include <X11/Xlib-xcb.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <xcb/present.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace morravix::x11 {

namespace {

// Rates outside these bounds are taken for a server that does not know its own.
constexpr std::uint32_t kShortestPeriodUs = 2'000;
// As rates, the two bounds are 500 Hz and 20 Hz, both still accepted.
constexpr std::uint32_t kLongestPeriodUs = 50'000;
// A Present notice not come by then is not coming.
constexpr auto kNoticeTimeout = std::chrono::milliseconds(200);

// Rounds to whole microseconds, or gives 0 out of bounds: 60 Hz comes in as 16666.67 and leaves as
// 16667, while a nominal 1 Hz comes in as 1,000,000 and leaves as 0.
std::uint32_t plausible(double periodUs) {
    return periodUs >= kShortestPeriodUs && periodUs <= kLongestPeriodUs ? static_cast<std::uint32_t>(periodUs + 0.5) : 0;
}

// The window's rectangle on the root: x, y, width, height.
XRectangle onRoot(Display* display, Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
        // An all-zero rectangle overlaps no CRTC placed at 0 or beyond, since 0 < 0 fails, so the
        // caller ends without a rate.
        return {};
    }
    return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
            static_cast<unsigned short>(attributes.height)};
}

// The comparisons are strict, so touching is not overlapping: a window from 0 to 1920 does not
// cover a CRTC that starts at 1920.
bool overlap(const XRectangle& area, const XRRCrtcInfo& crtc) {
    return crtc.x < area.x + area.width && area.x < crtc.x + static_cast<int>(crtc.width) && crtc.y < area.y + area.height &&
           area.y < crtc.y + static_cast<int>(crtc.height);
}

// Frames per second are the pixel clock over all the pixels of a frame, blanking included:
// 148,500,000 / (2200 x 1125) = 60. Interlaced modes count fields, so half the lines make one
// refresh. 0 means the mode lacks a figure to divide by.
double modeRate(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines == 0) return 0;
    return static_cast<double>(mode.dotClock) / (mode.hTotal * lines);
}

std::uint32_t fromRandr(Display* display, Window window) {
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return 0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) return 0;
    const XRectangle area = onRoot(display, window);
    // The fastest wins: a window across a 60 Hz and a 144 Hz output gets 6944 µs.
    double fastest = 0;
    for (int c = 0; c < resources->ncrtc; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (crtc == nullptr) continue;
        if (crtc->mode != None && overlap(area, *crtc)) {
            for (int m = 0; m < resources->nmode; ++m) {
                if (resources->modes[m].id == crtc->mode && modeRate(resources->modes[m]) > fastest) {
                    fastest = modeRate(resources->modes[m]);
                }
            }
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return fastest > 0 ? plausible(1e6 / fastest) : 0;
}

struct Notice {
    std::uint64_t msc, ust;
};

// The next frame notice of `special`, waiting at most kNoticeTimeout.
std::optional<Notice> nextNotice(xcb_connection_t* connection, xcb_special_event_t* special) {
    // Fixed once, so wake-ups for other traffic on the socket do not lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + kNoticeTimeout;
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_special_event(connection, special)) {
            const auto* complete = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
            const Notice notice{complete->msc, complete->ust};
            std::free(event);
            return notice;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection)) return std::nullopt;
        // The cast above drops the fraction; with 1.7 ms left, poll gets 2 rather than 1.
        pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()) + 1);
    }
}

// The time between two frame notices a few frames apart, per frame. The first notice, for
// the frame under way, carries the time it was asked rather than that frame's start: it
// only gives the counter.
std::uint32_t fromPresent(Display* display, Window window) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(connection, &xcb_present_id);
    if (present == nullptr || !present->present) return 0;
    XFlush(display); // the window exists for the server before it is named
    const std::uint32_t id = xcb_generate_id(connection);
    // The notices go to a queue of their own and so stay out of Xlib's event queue.
    xcb_special_event_t* special = xcb_register_for_special_xge(connection, &xcb_present_id, id, nullptr);
    const auto window32 = static_cast<xcb_window_t>(window);
    xcb_present_select_input(connection, id, window32, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    // One request is outstanding at a time, and a timeout ends the measuring, so a notice needs no
    // serial to be matched.
    const auto noticeAt = [&](std::uint64_t frame) {
        xcb_present_notify_msc(connection, window32, 0, frame, 0, 0);
        xcb_flush(connection);
        return nextNotice(connection, special);
    };
    std::uint32_t period = 0;
    if (const std::optional<Notice> now = noticeAt(0)) {
        constexpr std::uint64_t kFrames = 3;
        const std::optional<Notice> first = noticeAt(now->msc + 1);
        const std::optional<Notice> last = first ? noticeAt(first->msc + kFrames) : std::nullopt;
        // Both differences are unsigned and one is a divisor, so they must be above 0. Dividing by
        // the frames counted, not by kFrames, keeps a late notice right: 66,668 µs over 4 frames
        // is still 16,667.
        if (last && last->msc > first->msc && last->ust > first->ust) {
            period = plausible(static_cast<double>(last->ust - first->ust) / static_cast<double>(last->msc - first->msc));
        }
    }
    xcb_present_select_input(connection, id, window32, XCB_PRESENT_EVENT_MASK_NO_EVENT);
    xcb_unregister_for_special_event(connection, special);
    return period;
}

} // namespace

std::uint32_t displayRefreshPeriodUs(Display* display, Window window) {
    const std::uint32_t period = fromRandr(display, window);
    return period != 0 ? period : fromPresent(display, window);
}

} // namespace morravix::x11
