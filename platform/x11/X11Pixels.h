// Pixels between our Bitmap (0x00RRGGBB) and X images of any TrueColor layout, and the
// presenter that puts a Bitmap on a drawable: through shared memory when the server
// offers it, else XPutImage; a square can be built straight in the segment it is put
// from. Leaves out palette visuals: their pixels read as black.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Bitmap.h"
#include "platform/x11/X11Display.h"

namespace morravix::x11 {

// Where red, green and blue sit in a pixel value of the visual.
struct ColourMasks {
    unsigned long red = 0, green = 0, blue = 0;
    static ColourMasks of(const Visual* visual);
    bool standard() const { return red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF; }
};

Pixel pixelFromValue(unsigned long value, const ColourMasks& masks);
unsigned long valueFromPixel(Pixel pixel, const ColourMasks& masks);

// The image's pixels into `target` at (0, 0), clipped to both; the rest of target is kept.
void copyImageToBitmap(XImage& image, const ColourMasks& masks, Bitmap& target);
// All of `source` into the image's top-left corner (the image must be at least as large).
void copyBitmapToImage(const Bitmap& source, const ColourMasks& masks, XImage& image);

// An XImage in a shared-memory segment the server has attached; nothing attached when the
// server cannot reach our memory (a remote display) or has no MIT-SHM.
class SharedImage {
public:
    // serverWrites: the server fills it (XShmGetImage) rather than reads it.
    SharedImage(X11Display& connection, Visual* visual, int depth, std::int32_t width, std::int32_t height,
                bool serverWrites = false);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    bool attached() const { return image_ != nullptr; }
    XImage& image() { return *image_; }
    ShmSeg segment() const { return info_.shmseg; }
    std::size_t bytes() const { return bytes_; }

private:
    Display* display_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    std::size_t bytes_ = 0;
};

class X11Presenter {
public:
    X11Presenter(X11Display& connection, Visual* visual, int depth);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    void put(Drawable drawable, GC gc, std::int32_t x, std::int32_t y, const Bitmap& bitmap);
    // A width x height bitmap for presentTarget to put: over a shared segment of that size
    // when the server reads our memory in our pixel layout, else a bitmap of our own that
    // is converted and sent. Valid until presentTarget or the next put or target.
    Bitmap& target(std::int32_t width, std::int32_t height);
    void presentTarget(Drawable drawable, GC gc, std::int32_t x, std::int32_t y);
    bool usesSharedMemory() const { return shared_; }
    // Waits until the server has read every image put so far, so their memory is ours
    // again. A put does it by itself when it runs out of segments.
    void settle();
    // The shared segments held, of every size.
    std::size_t segmentCount() const { return segmentCount_; }

private:
    struct Segment {
        std::unique_ptr<SharedImage> shared;
        std::uint32_t request = 0; // the sequence number of the put that last read it; 0 when never put
    };
    // The segments of one size, filled in turn, so the ticks fill the same memory.
    struct Ring {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<Segment> segments;
        std::size_t next = 0; // the segment to try first
        std::chrono::steady_clock::time_point settled{}; // when it last waited for the server
    };
    bool busy(const Segment& segment) const;
    Ring& ringOf(std::int32_t width, std::int32_t height);
    Segment* freeSegment(std::int32_t width, std::int32_t height);
    bool releaseIdleBesides(const Ring& kept);
    void send(Segment& segment, Drawable drawable, GC gc, std::int32_t x, std::int32_t y);
    void stopSharing();
    void putPlain(Drawable drawable, GC gc, std::int32_t x, std::int32_t y, const Bitmap& bitmap);

    X11Display& connection_;
    Display* display_;
    std::uint32_t processed_ = 0; // the last request the server is known to have processed
    Visual* visual_;
    int depth_;
    ColourMasks masks_;
    bool shared_ = false;
    std::vector<Ring> rings_;
    std::size_t segmentCount_ = 0;
    std::size_t sharedBytes_ = 0;
    Bitmap inSegment_;                 // over targetSegment_'s memory
    Segment* targetSegment_ = nullptr; // nullptr: the target is converted_, sent by put()
    Bitmap converted_;
};

} // namespace morravix::x11
