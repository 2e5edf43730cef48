// Pixel conversion and presenting. Each put gets a shared segment of its size that the
// server has finished with: one whose put is at or before the last request the server is
// known to have processed. The segments of a size form a ring, filled in turn. The puts ask
// for no completion event, so that a tick sends its requests and nothing comes back: the
// server is known to be done with them when the ring comes round to a segment still busy
// and the presenter waits for it (one round trip, within the tick, every few ticks). Only
// when it comes round that often does the ring grow instead. The shared puts and that wait
// go straight on XCB, so that the present's flush is one write and nothing is read after
// it (Xlib's flush reads the socket twice).
#include "platform/x11/X11Pixels.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace morravix::x11 {

namespace {

// A few ticks' worth of figures even at 50 of them, should the server fall behind; past
// either bound the presenter drops idle segments of other sizes, or settles.
constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxSharedBytes = std::size_t{64} << 20;
// A ring stays within this, unless it came round to a busy segment again within kBusyAgain
// of the last wait: then the figures of one tick need more segments than it has, and it
// grows instead of waiting more than once a tick. At 4 MiB (64 segments of 95 x 95), five
// figures a tick wait for the server once in about 13 ticks.
constexpr std::size_t kRingBytes = std::size_t{4} << 20;
constexpr auto kBusyAgain = std::chrono::milliseconds(4);

// The mask's channel as 8 bits: its top 8 bits, or the value scaled up when it has fewer.
std::uint32_t channel(unsigned long value, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long raw = (value & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint32_t>(raw >> (bits - 8));
    const unsigned long maximum = (1ul << bits) - 1;
    return static_cast<std::uint32_t>((raw * 255 + maximum / 2) / maximum);
}

unsigned long place(std::uint32_t channel8, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long raw = bits >= 8 ? static_cast<unsigned long>(channel8) << (bits - 8)
                                        : static_cast<unsigned long>(channel8) >> (8 - bits);
    return (raw << shift) & mask;
}

bool directLayout(const XImage& image, const ColourMasks& masks) {
    return masks.standard() && image.bits_per_pixel == 32 && image.byte_order == LSBFirst;
}

} // namespace

ColourMasks ColourMasks::of(const Visual* visual) {
    return {visual->red_mask, visual->green_mask, visual->blue_mask};
}

Pixel pixelFromValue(unsigned long value, const ColourMasks& masks) {
    return (channel(value, masks.red) << 16) | (channel(value, masks.green) << 8) | channel(value, masks.blue);
}

unsigned long valueFromPixel(Pixel pixel, const ColourMasks& masks) {
    return place((pixel >> 16) & 0xFF, masks.red) | place((pixel >> 8) & 0xFF, masks.green) |
           place(pixel & 0xFF, masks.blue);
}

void copyImageToBitmap(XImage& image, const ColourMasks& masks, Bitmap& target) {
    const std::int32_t width = std::min(image.width, target.width());
    const std::int32_t height = std::min(image.height, target.height());
    for (std::int32_t y = 0; y < height; ++y) {
        Pixel* row = target.row(y);
        if (directLayout(image, masks)) {
            const auto* source = reinterpret_cast<const std::uint32_t*>(image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
            for (std::int32_t x = 0; x < width; ++x) row[x] = source[x] & 0xFFFFFF;
        } else {
            for (std::int32_t x = 0; x < width; ++x) row[x] = pixelFromValue(XGetPixel(&image, x, y), masks);
        }
    }
}

void copyBitmapToImage(const Bitmap& source, const ColourMasks& masks, XImage& image) {
    const auto rowBytes = static_cast<std::size_t>(source.width()) * sizeof(Pixel);
    if (directLayout(image, masks) && static_cast<std::size_t>(image.bytes_per_line) == rowBytes && !source.empty()) {
        // Rows follow each other in both: one copy instead of one per row.
        std::memcpy(image.data, source.row(0), rowBytes * static_cast<std::size_t>(source.height()));
        return;
    }
    for (std::int32_t y = 0; y < source.height(); ++y) {
        const Pixel* row = source.row(y);
        if (directLayout(image, masks)) {
            std::memcpy(image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line, row,
                        static_cast<std::size_t>(source.width()) * sizeof(Pixel));
        } else {
            for (std::int32_t x = 0; x < source.width(); ++x) XPutPixel(&image, x, y, valueFromPixel(row[x], masks));
        }
    }
}

SharedImage::SharedImage(X11Display& connection, Visual* visual, int depth, std::int32_t width, std::int32_t height,
                         bool serverWrites)
    : display_(connection.display()) {
    if (!XShmQueryExtension(display_)) return;
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &info_,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info_.shmid < 0) {
        XDestroyImage(image);
        return;
    }
    info_.shmaddr = image->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
    info_.readOnly = serverWrites ? False : True;
    connection.failedSinceLastCheck();
    const bool attached = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &info_) &&
                          !connection.failedSinceLastCheck();
    // Marked for removal at once: the segment goes away with the last process using it,
    // even if we are killed.
    shmctl(info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
        XDestroyImage(image); // an XShm image does not free its data
        return;
    }
    image_ = image;
    bytes_ = bytes;
}

SharedImage::~SharedImage() {
    if (image_ == nullptr) return;
    XShmDetach(display_, &info_);
    XSync(display_, False);
    XDestroyImage(image_);
    shmdt(info_.shmaddr);
}

X11Presenter::X11Presenter(X11Display& connection, Visual* visual, int depth)
    : connection_(connection), display_(connection.display()), visual_(visual), depth_(depth), masks_(ColourMasks::of(visual)) {
    // Shared memory only works on the machine the server runs on; XShmQueryExtension says
    // whether the server has it, the first attach says whether it can reach our segment.
    shared_ = XShmQueryExtension(display_) == True;
}

X11Presenter::~X11Presenter() = default;

bool X11Presenter::busy(const Segment& segment) const {
    // Sequence numbers grow by one per request and wrap; the difference says which came first.
    return static_cast<std::int32_t>(segment.request - processed_) > 0;
}

void X11Presenter::settle() {
    for (const Ring& ring : rings_) {
        for (const Segment& segment : ring.segments) {
            if (busy(segment)) {
                // The reply comes after the server has processed every request before it.
                xcb_connection_t* xcb = connection_.xcb();
                const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(xcb);
                std::free(xcb_get_input_focus_reply(xcb, cookie, nullptr));
                processed_ = cookie.sequence;
                return;
            }
        }
    }
}

X11Presenter::Ring& X11Presenter::ringOf(std::int32_t width, std::int32_t height) {
    for (Ring& ring : rings_) {
        if (ring.width == width && ring.height == height) return ring;
    }
    Ring& ring = rings_.emplace_back();
    ring.width = width;
    ring.height = height;
    return ring;
}

bool X11Presenter::releaseIdleBesides(const Ring& kept) {
    bool released = false;
    for (Ring& ring : rings_) {
        if (&ring == &kept) continue;
        // The busy ones first, the idle ones after them, all still whole.
        const auto idle = std::stable_partition(ring.segments.begin(), ring.segments.end(),
                                                [this](const Segment& segment) { return busy(segment); });
        for (auto segment = idle; segment != ring.segments.end(); ++segment) {
            sharedBytes_ -= segment->shared->bytes();
            --segmentCount_;
            released = true;
        }
        ring.segments.erase(idle, ring.segments.end());
        ring.next = 0;
    }
    return released;
}

X11Presenter::Segment* X11Presenter::freeSegment(std::int32_t width, std::int32_t height) {
    targetSegment_ = nullptr;
    Ring& ring = ringOf(width, height);
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Pixel);
    for (;;) {
        // Round the ring: a segment is the server's until a reply or event that the server
        // sent after its put has been read.
        for (std::size_t tried = 0; tried < ring.segments.size(); ++tried) {
            Segment& segment = ring.segments[ring.next];
            ring.next = (ring.next + 1) % ring.segments.size();
            if (!busy(segment)) return &segment;
        }
        const auto now = std::chrono::steady_clock::now();
        const bool small = ring.segments.size() * needed + needed <= kRingBytes;
        const bool turnsFast = now - ring.settled < kBusyAgain;
        const bool room = segmentCount_ < kMaxSegments && sharedBytes_ + needed <= kMaxSharedBytes;
        // The first segment is made whatever its size, so a put larger than the bound goes too.
        if ((room && (ring.segments.empty() || small || turnsFast)) || segmentCount_ == 0) {
            auto shared = std::make_unique<SharedImage>(connection_, visual_, depth_, width, height);
            if (!shared->attached()) return nullptr;
            sharedBytes_ += shared->bytes();
            ++segmentCount_;
            ring.next = 0;
            return &ring.segments.emplace_back(Segment{std::move(shared), 0});
        }
        // Sizes not in use now make room for a first segment; else the server catches up.
        if (ring.segments.empty() && releaseIdleBesides(ring)) continue;
        settle();
        ring.settled = now;
    }
}

void X11Presenter::send(Segment& segment, Drawable drawable, GC gc, std::int32_t x, std::int32_t y) {
    const XImage& image = segment.shared->image();
    const auto width = static_cast<std::uint16_t>(image.width);
    const auto height = static_cast<std::uint16_t>(image.height);
    segment.request = xcb_shm_put_image(connection_.xcb(), static_cast<xcb_drawable_t>(drawable),
                                        static_cast<xcb_gcontext_t>(XGContextFromGC(gc)), width, height, 0, 0, width,
                                        height, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                        static_cast<std::uint8_t>(depth_), XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                                        static_cast<xcb_shm_seg_t>(segment.shared->segment()), 0)
                          .sequence;
}

void X11Presenter::stopSharing() {
    // The server cannot reach our memory (a remote display): plain requests from now on.
    settle();
    rings_.clear();
    segmentCount_ = 0;
    sharedBytes_ = 0;
    shared_ = false;
}

void X11Presenter::put(Drawable drawable, GC gc, std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    if (bitmap.empty()) return;
    if (shared_) {
        if (Segment* segment = freeSegment(bitmap.width(), bitmap.height())) {
            copyBitmapToImage(bitmap, masks_, segment->shared->image());
            send(*segment, drawable, gc, x, y);
            return;
        }
        stopSharing();
    }
    putPlain(drawable, gc, x, y, bitmap);
}

Bitmap& X11Presenter::target(std::int32_t width, std::int32_t height) {
    if (shared_ && width > 0 && height > 0) {
        if (Segment* segment = freeSegment(width, height)) {
            XImage& image = segment->shared->image();
            if (directLayout(image, masks_) && image.bytes_per_line == width * static_cast<int>(sizeof(Pixel))) {
                inSegment_ = Bitmap::over(reinterpret_cast<Pixel*>(image.data), width, height);
                targetSegment_ = segment;
                return inSegment_;
            }
        } else {
            stopSharing();
        }
    }
    // Another layout, or no shared memory: our own pixels, converted when they are put.
    targetSegment_ = nullptr;
    converted_.resizeForOverwrite(width, height);
    return converted_;
}

void X11Presenter::presentTarget(Drawable drawable, GC gc, std::int32_t x, std::int32_t y) {
    if (targetSegment_ != nullptr) {
        send(*targetSegment_, drawable, gc, x, y);
        targetSegment_ = nullptr;
        return;
    }
    put(drawable, gc, x, y, converted_);
}

void X11Presenter::putPlain(Drawable drawable, GC gc, std::int32_t x, std::int32_t y, const Bitmap& bitmap) {
    const auto width = static_cast<unsigned>(bitmap.width());
    const auto height = static_cast<unsigned>(bitmap.height());
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, width, height, 32, 0);
    if (image == nullptr) return;
    std::vector<char> converted;
    if (directLayout(*image, masks_) && image->bytes_per_line == bitmap.width() * static_cast<int>(sizeof(Pixel))) {
        // The bitmap's rows are the image's: sent as they are, nothing copied. XPutImage
        // only reads them.
        image->data = reinterpret_cast<char*>(const_cast<Pixel*>(bitmap.row(0)));
    } else {
        converted.resize(static_cast<std::size_t>(image->bytes_per_line) * height);
        image->data = converted.data();
        copyBitmapToImage(bitmap, masks_, *image);
    }
    XPutImage(display_, drawable, gc, image, 0, 0, x, y, width, height);
    image->data = nullptr; // not the image's to free
    XDestroyImage(image);
}

} // namespace morravix::x11
