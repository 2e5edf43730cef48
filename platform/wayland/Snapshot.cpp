// Every output is captured at once; the compositor answers each within a frame or two.
#include "platform/wayland/Snapshot.h"

#include <iostream>
#include <memory>
#include <vector>

#include "platform/wayland/KWinScreenshot.h"
#include "platform/wayland/PortalScreenshot.h"
#include "platform/wayland/Protocols.h"
#include "platform/wayland/ShmBuffer.h"
#include "runtime/Texts.h"

namespace morravix::wayland {

namespace {

// Long enough for a compositor busy with a frame; a hung one leaves its outputs black.
constexpr int kCaptureTimeoutMs = 3000;

// One output's capture from request to result. Each outcome sets finished, but only the ready
// event sets succeeded, so a failed capture ends the wait without yielding a picture. The frame's
// listener holds this object's address, so it must neither move nor go away before the frame is
// destroyed.
struct Capture {
    WaylandDisplay* display = nullptr;
    const Output* output = nullptr;
    zwlr_screencopy_frame_v1* frame = nullptr;
    std::unique_ptr<ShmBuffer> buffer;
    std::int32_t width = 0, height = 0, stride = 0;
    std::uint32_t format = 0;
    bool formatKnown = false;
    bool bottomUp = false;
    bool finished = false;
    bool succeeded = false;

    void copy() {
        // A frame is copied at most once, and a capture that has already ended is left alone.
        if (buffer || finished) return;
        // With no readable format or no memory the capture ends here: no copy is requested, so no
        // ready event would ever end the wait for it.
        buffer = formatKnown ? ShmBuffer::create(display->shm(), width, height, stride, format) : nullptr;
        if (!buffer) {
            finished = true;
            return;
        }
        zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
    }
};

// Has to match the formats ShmBuffer::toBitmap converts; one accepted only here would be captured
// and then come out black.
bool readable(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XBGR8888 ||
           format == WL_SHM_FORMAT_ABGR8888;
}

Capture& captureOf(void* data) { return *static_cast<Capture*>(data); }

const zwlr_screencopy_frame_v1_listener frameListener = {
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
           std::uint32_t height, std::uint32_t stride) {
            Capture& capture = captureOf(data);
            // The first readable offer wins; later ones must not change the geometry the buffer is
            // made from.
            if (capture.formatKnown || !readable(format)) return;
            capture.format = format;
            // A value beyond the 32-bit signed range turns negative here, and ShmBuffer::create
            // refuses it.
            capture.width = static_cast<std::int32_t>(width);
            capture.height = static_cast<std::int32_t>(height);
            capture.stride = static_cast<std::int32_t>(stride);
            capture.formatKnown = true;
            // Before version 3 no buffer_done follows: the one shm offer is all there is.
            if (zwlr_screencopy_frame_v1_get_version(frame) < 3) capture.copy();
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
            // Only noted here; the rows are turned over when captureOutputs converts the buffer.
            captureOf(data).bottomUp = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
            Capture& capture = captureOf(data);
            capture.finished = true;
            capture.succeeded = true;
        },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { captureOf(data).finished = true; },
    .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { captureOf(data).copy(); },
};

// Sends the requests for all ready outputs before waiting, so the captures run side by side and
// share one time limit instead of adding up theirs. The events that arrive during dispatchUntil
// drive each Capture through its listener.
std::vector<OutputImage> captureOutputs(WaylandDisplay& display, const CanvasLayout& layout) {
    std::vector<std::unique_ptr<Capture>> captures;
    for (const Output& output : display.outputs()) {
        if (!output.ready) continue;
        // Allocated singly because the listener keeps the raw pointer: when the vector grows it
        // moves the unique_ptrs, not the captures.
        auto capture = std::make_unique<Capture>();
        capture->display = &display;
        capture->output = &output;
        capture->frame = zwlr_screencopy_manager_v1_capture_output(display.screencopy(), 0, output.output);
        zwlr_screencopy_frame_v1_add_listener(capture->frame, &frameListener, capture.get());
        captures.push_back(std::move(capture));
    }
    display.dispatchUntil(
        [&] {
            // With no captures at all this is true at once, so nothing is waited for.
            for (const auto& capture : captures) {
                if (!capture->finished) return false;
            }
            return true;
        },
        kCaptureTimeoutMs);
    std::vector<OutputImage> images;
    for (const auto& capture : captures) {
        // A capture that failed or ran out of time is left out, and its place in the layout stays
        // black. Where succeeded is set the buffer exists, since ready answers a copy and copy()
        // sends one only with a buffer.
        if (capture->succeeded) {
            images.push_back({layout.place(*capture->output), capture->buffer->toBitmap(capture->bottomUp)});
        }
        // Done for unfinished captures too, and before the vector frees the objects their
        // listeners point to.
        zwlr_screencopy_frame_v1_destroy(capture->frame);
    }
    return images;
}

} // namespace

// Draws the images in the order given, so where two places overlap the later one covers the
// earlier.
Bitmap composeLayout(Size size, const std::vector<OutputImage>& images) {
    Bitmap layout(size.width, size.height);
    for (const OutputImage& image : images) {
        if (image.pixels.width() == image.place.width() && image.pixels.height() == image.place.height()) {
            layout.draw(image.place.left, image.place.top, image.pixels);
            continue;
        }
        // A picture of the whole layout in another scale (the portal's).
        if (std::int64_t{image.place.width()} * image.place.height() > Bitmap::kMaxPixels) continue;
        // Stretched to the size of its place first, then drawn like the others: a 3840 x 2160
        // picture for a 1920 x 1080 place is halved each way.
        Bitmap scaled(image.place.width(), image.place.height());
        scaled.stretchFrom(image.pixels);
        layout.draw(image.place.left, image.place.top, scaled);
    }
    return layout;
}

// The sources are tried in order, and the first that applies decides. Where screencopy exists its
// result is final, even if some captures failed; KWin and the portal are not asked to fill the
// gaps.
Bitmap takeSnapshot(WaylandDisplay& display) {
    const CanvasLayout layout = display.canvasLayout();
    if (display.screencopy() != nullptr) return composeLayout(layout.size, captureOutputs(display, layout));
    std::vector<OutputImage> fromKWin;
    for (const Output& output : display.outputs()) {
        if (!output.ready) continue;
        if (std::optional<Bitmap> picture = kwinScreenshot(output.connector)) {
            fromKWin.push_back({layout.place(output), std::move(*picture)});
        }
    }
    // One output's picture is enough to settle on KWin; outputs it gave nothing for stay black.
    if (!fromKWin.empty()) return composeLayout(layout.size, fromKWin);
    // Its single place spans the canvas, so composeLayout stretches the picture whenever its size
    // differs from the layout's.
    if (std::optional<Bitmap> screenshot = portalScreenshot()) {
        // The portal shows the whole layout in one picture.
        return composeLayout(layout.size, {{{0, 0, layout.size.width, layout.size.height}, std::move(*screenshot)}});
    }
    std::cerr << texts().applicationTitle << ": " << texts().snapshotUnavailable << std::endl;
    return Bitmap(layout.size.width, layout.size.height);
}

} // namespace morravix::wayland
