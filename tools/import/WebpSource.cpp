// Animated and still WebP through libwebp's demuxer: its canvas and frame count come from
// the container, before any frame is decoded; the animation decoder blends the frames.
#include <webp/demux.h>

#include <memory>

#include "tools/import/ImportTexts.h"
#include "tools/import/Sources.h"

namespace morravix {

namespace {

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct DecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The canvas in RGBA, alpha below 128 transparent.
void toBitmap(const std::uint8_t* rgba, Bitmap& into) {
    for (std::int32_t y = 0; y < into.height(); ++y) {
        Pixel* out = into.row(y);
        for (std::int32_t x = 0; x < into.width(); ++x, rgba += 4) {
            const Pixel colour = (Pixel{rgba[0]} << 16) | (Pixel{rgba[1]} << 8) | rgba[2];
            out[x] = rgba[3] < 128 ? kTransparentMark : colour;
        }
    }
}

} // namespace

void readWebp(std::span<const std::uint8_t> bytes, const std::string& shownPath, FrameCollector& frames) {
    const WebPData data{bytes.data(), bytes.size()};
    Size canvas;
    std::int64_t frameCount = 0;
    {
        const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
        if (!demux) throw ImportError(&ImportTexts::badWebp, {shownPath});
        canvas = {static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)),
                  static_cast<std::int32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT))};
        frameCount = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    }
    if (frameCount == 0) throw ImportError(&ImportTexts::noFrames, {shownPath});
    // The canvas is bounded before the work is reckoned from it: the decoder blends each
    // frame into a canvas of its own and copies it out.
    frames.checkCanvas(canvas);
    frames.begin(canvas, frameCount, 2 * frameCount * canvas.width * std::int64_t{canvas.height});

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw ImportError(&ImportTexts::badWebp, {shownPath});
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) throw ImportError(&ImportTexts::badWebp, {shownPath});
    Bitmap composed(canvas.width, canvas.height);
    int lastTimestamp = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp)) throw ImportError(&ImportTexts::badWebp, {shownPath});
        toBitmap(rgba, composed);
        // The timestamp is when the frame ends.
        frames.add(composed, std::int64_t{timestamp} - lastTimestamp);
        lastTimestamp = timestamp;
    }
}

} // namespace morravix
