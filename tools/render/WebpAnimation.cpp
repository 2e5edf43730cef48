/*
 * Builds a lossless, endlessly looping WebP in memory from pictures of one size and writes it out
 * at the end. The constructor sets up libwebp's encoder and one picture buffer, which each add
 * refills and hands over with its start time. All frames last equally long, so the times follow
 * from the frame count alone. save closes the encoder's input, so it comes once, after the last
 * add.
 */
#include "tools/render/WebpAnimation.h"

#include <cassert>
#include <climits>
#include <span>

#include <webp/encode.h>
#include <webp/mux.h>

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "tools/ToolTexts.h"

namespace morravix::render {

namespace {

// What a WebP file can hold: sides of 14 bits, a frame's duration in 24 bits, and
// timestamps the encoder keeps as int milliseconds.
constexpr std::int32_t kLargestSide = 16383;
constexpr std::int64_t kLongestDelay = 0xFFFFFF;
constexpr std::int64_t kLongestRun = INT_MAX;

} // namespace

// Owns the libwebp objects apart from WebpAnimation's constructor body, so they are released even
// when that body throws.
struct WebpAnimation::Encoder {
    WebPAnimEncoder* animation = nullptr;
    WebPConfig config;
    WebPPicture picture;

    // The picture is initialised at once because the destructor frees it even if its pixels were
    // never allocated.
    Encoder() { WebPPictureInit(&picture); }
    ~Encoder() {
        WebPPictureFree(&picture);
        if (animation != nullptr) WebPAnimEncoderDelete(animation);
    }
};

WebpAnimation::WebpAnimation(Size size, std::int64_t frameDelayMs)
    : encoder_(std::make_unique<Encoder>()), size_(size), delayMs_(frameDelayMs) {
    if (size.width > kLargestSide || size.height > kLargestSide) {
        throw Error(Message(&ToolTexts::webpTooLarge, {std::to_string(kLargestSide), std::to_string(kLargestSide),
                                                   std::to_string(size.width), std::to_string(size.height)}));
    }
    if (frameDelayMs < 1 || frameDelayMs > kLongestDelay) {
        throw Error(Message(&ToolTexts::webpBadDelay, {std::to_string(kLongestDelay), std::to_string(frameDelayMs)}));
    }
    Encoder& e = *encoder_;
    WebPAnimEncoderOptions options;
    // These calls return false when the linked library's interface does not match the headers.
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&e.config) ||
        !WebPConfigLosslessPreset(&e.config, 6)) {
        throw Error(Message(&ToolTexts::webpWrongLibrary));
    }
    options.anim_params.loop_count = 0; // for ever
    // Only the figures change from one tick to the next: frames that store just that are
    // far smaller than key frames.
    options.kmax = 0;
    e.config.thread_level = 0; // the same bytes on every run
    e.animation = WebPAnimEncoderNew(size.width, size.height, &options);
    e.picture.width = size.width;
    e.picture.height = size.height;
    // Must be set before WebPPictureAlloc, which goes by it to allocate the ARGB buffer that add
    // fills.
    e.picture.use_argb = 1;
    if (e.animation == nullptr || !WebPPictureAlloc(&e.picture)) throw Error(Message(&ToolTexts::webpNoMemory));
}

WebpAnimation::~WebpAnimation() = default;

void WebpAnimation::add(const Bitmap& picture) {
    // Keeps the end of the new frame within int, for the casts here and in save. At 1000 ms a
    // frame, 2147483 frames fit and the next is refused.
    if (frames_ * delayMs_ >= kLongestRun - delayMs_) {
        throw Error(Message(&ToolTexts::webpTooLong, {std::to_string(kLongestRun)}));
    }
    assert(picture.width() == size_.width && picture.height() == size_.height);
    Encoder& e = *encoder_;
    for (std::int32_t y = 0; y < size_.height; ++y) {
        // The stride counts pixels, not bytes, and may be wider than the picture.
        std::uint32_t* row = e.picture.argb + static_cast<std::ptrdiff_t>(y) * e.picture.argb_stride;
        // The screen is opaque.
        for (std::int32_t x = 0; x < size_.width; ++x) row[x] = 0xFF000000u | picture.pixel(x, y);
    }
    // Only the start is given, and a frame lasts until the next one starts: at 40 ms the first
    // three start at 0, 40 and 80, and save closes them at 120.
    if (!WebPAnimEncoderAdd(e.animation, &e.picture, static_cast<int>(frames_ * delayMs_), &e.config)) {
        throw Error(&ToolTexts::webpEncoder, WebPAnimEncoderGetError(e.animation));
    }
    ++frames_;
}

void WebpAnimation::save(const std::string& path) {
    Encoder& e = *encoder_;
    // Frees the assembled bytes on every way out, also when an Error is thrown.
    struct Assembled {
        WebPData data;
        Assembled() { WebPDataInit(&data); }
        ~Assembled() { WebPDataClear(&data); }
    } file;
    // The last frame's end tells its duration.
    const bool assembled = WebPAnimEncoderAdd(e.animation, nullptr, static_cast<int>(frames_ * delayMs_), nullptr) &&
                           WebPAnimEncoderAssemble(e.animation, &file.data);
    if (!assembled) throw Error(&ToolTexts::webpEncoder, WebPAnimEncoderGetError(e.animation));
    saveFile(path, std::span<const std::uint8_t>(file.data.bytes, file.data.size));
}

} // namespace morravix::render
