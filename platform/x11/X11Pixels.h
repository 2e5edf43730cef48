// Pixels between our Bitmap (0x00RRGGBB) and X images of any TrueColor layout, and the
// presenter that puts a Bitmap on a drawable: through shared memory when the server
// offers it, else XPutImage. Leaves out palette visuals: their pixels read as black.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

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
    std::size_t bytes() const { return bytes_; }
    bool holds(std::int32_t width, std::int32_t height) const {
        return image_ != nullptr && image_->width >= width && image_->height >= height;
    }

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
    bool usesSharedMemory() const { return shared_; }
    // Waits until the server has read every image put so far, so their memory is ours
    // again. put() does it by itself when it runs out of segments.
    void settle();

private:
    struct Segment {
        std::unique_ptr<SharedImage> shared;
        unsigned long request = 0; // the put that last read it; 0 when never put
    };
    bool busy(const Segment& segment) const;
    Segment& freeSegment(std::int32_t width, std::int32_t height);
    bool attach(Segment& segment, std::int32_t width, std::int32_t height);
    void release(Segment& segment);
    void putPlain(Drawable drawable, GC gc, std::int32_t x, std::int32_t y, const Bitmap& bitmap);

    X11Display& connection_;
    Display* display_;
    Visual* visual_;
    int depth_;
    ColourMasks masks_;
    bool shared_ = false;
    std::vector<Segment> segments_;
    std::size_t sharedBytes_ = 0;
};

} // namespace morravix::x11
