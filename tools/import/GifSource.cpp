// Animated GIF through giflib, read twice: first its blocks are walked without decoding
// the pictures, for the frame count and the work, then they are decoded and composed.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/import/ImportTexts.h"
#include "tools/import/Sources.h"

namespace morravix {

namespace {

// The bytes and the reading position behind one giflib handle. Each GifReader has its own, so a
// second reader starts again at the first byte.
struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* to, int length) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    // `at` never passes the end, so the subtraction cannot wrap. Near the end fewer bytes than
    // asked are copied, and the short count tells giflib that the input is over.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), input->bytes.size() - input->at);
    std::memcpy(to, input->bytes.data() + input->at, count);
    input->at += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

class GifReader {
public:
    // giflib keeps the address of input_ as its UserData, so a reader has to stay where it was
    // built. When fail() throws from here, gif_ is already a complete member and still closes the
    // handle.
    GifReader(std::span<const std::uint8_t> bytes, const std::string& shownPath) : input_{bytes}, shownPath_(shownPath) {
        int error = 0;
        gif_.reset(DGifOpen(&input_, &readFromMemory, &error));
        if (!gif_) fail(error);
        if (gif_->SWidth < 1 || gif_->SHeight < 1) fail(D_GIF_ERR_WRONG_RECORD);
    }

    Size canvas() const { return {gif_->SWidth, gif_->SHeight}; }

    // Walks the file to its end. With `decode`, each frame is drawn and handed to `frames`;
    // without, the frames are only counted, with the canvas pixels composing them costs.
    void walk(bool decode, FrameCollector* frames) {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) fail(gif_->Error);
            if (type == TERMINATE_RECORD_TYPE) return;
            if (type == EXTENSION_RECORD_TYPE) {
                readExtension();
            } else if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) fail(gif_->Error);
                const GifImageDesc& image = gif_->Image;
                ++frameCount_;
                // A 20x10 frame on a 100x50 canvas adds 5000 + 200 = 5200: the whole canvas is
                // handed on for each frame, however small the frame's own rectangle is.
                work_ += std::int64_t{gif_->SWidth} * gif_->SHeight + std::int64_t{image.Width} * image.Height;
                // The collector refuses the file then.
                if (work_ > FrameCollector::kWorkPixels || frameCount_ > FrameCollector::kMaxSourceFrames) return;
                if (decode) {
                    drawFrame();
                    // GIF delays are in hundredths of a second, so 7 becomes 70 ms. A delay of 0
                    // stays 0, and the collector puts its own frameMs in its place.
                    frames->add(canvas_, std::int64_t{control_.DelayTime} * 10);
                } else {
                    skipPicture();
                }
                // A graphics control block governs only the picture after it. Without this reset,
                // a frame that brings none would inherit the delay, disposal and transparent index
                // of the frame before.
                control_ = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            }
        }
    }

    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t work() const { return work_; }

private:
    [[noreturn]] void fail(int error) const {
        const char* reason = GifErrorString(error);
        throw ImportError(&ImportTexts::badGif, {shownPath_, reason != nullptr ? reason : "?"});
    }

    void readExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) fail(gif_->Error);
        // block[0] is the length of the data that starts at block + 1, and the control fields take
        // four bytes. Other extensions, such as comments, change nothing here.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            DGifExtensionToGCB(block[0], block + 1, &control_);
        }
        // The remaining sub-blocks have to be read up to the terminator, which giflib reports as
        // null, or the next record type would be read from the middle of this extension.
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) fail(gif_->Error);
        }
    }

    // Steps over the compressed sub-blocks without expanding them, which is what makes the
    // counting walk cheap. It leaves the input just after the picture, where drawFrame() would
    // leave it too.
    void skipPicture() {
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif_.get(), &codeSize, &block) == GIF_ERROR) fail(gif_->Error);
        while (block != nullptr) {
            if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR) fail(gif_->Error);
        }
    }

    // Clears what the frame before asked to be cleared, then draws this frame's opaque
    // pixels over the canvas.
    void drawFrame() {
        if (canvas_.empty()) canvas_ = Bitmap(gif_->SWidth, gif_->SHeight, kTransparentMark);
        if (lastDisposal_ == DISPOSE_BACKGROUND) {
            // Clears to transparent rather than to the file's background colour, so the figure
            // keeps no backdrop.
            canvas_.fillRect(lastRect_, kTransparentMark);
        } else if (lastDisposal_ == DISPOSE_PREVIOUS) {
            // beforeLast_ was saved when that frame was drawn, so a run of such frames returns to
            // the same picture each time.
            canvas_ = beforeLast_;
        }
        const GifImageDesc& image = gif_->Image;
        // Saved after the last frame's disposal and before this frame's pixels. Taken any earlier,
        // it would bring back pixels that the disposal had just removed.
        if (control_.DisposalMode == DISPOSE_PREVIOUS) beforeLast_ = canvas_;
        lastDisposal_ = control_.DisposalMode;
        lastRect_ = Rect{image.Left, image.Top, image.Left + image.Width, image.Top + image.Height};

        // A frame's own colour table wins over the one shared by the whole file.
        const ColorMapObject* colours = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
        if (colours == nullptr) fail(D_GIF_ERR_NO_COLOR_MAP);
        line_.resize(static_cast<std::size_t>(std::max(image.Width, 1)));
        for (std::int32_t row = 0; row < image.Height; ++row) {
            if (DGifGetLine(gif_.get(), line_.data(), image.Width) == GIF_ERROR) fail(gif_->Error);
            // giflib delivers rows in stored order, so for an interlaced picture the target row
            // has to be worked out.
            const std::int32_t y = image.Top + (image.Interlace ? interlacedRow(row, image.Height) : row);
            for (std::int32_t x = 0; x < image.Width; ++x) {
                const int index = line_[static_cast<std::size_t>(x)];
                // An index past the colour table stands for no colour, as the transparent one.
                if (index == control_.TransparentColor || index >= colours->ColorCount) continue;
                const GifColorType& colour = colours->Colors[index];
                canvas_.setPixel(image.Left + x, y,
                                 (Pixel{colour.Red} << 16) | (Pixel{colour.Green} << 8) | Pixel{colour.Blue});
            }
        }
    }

    // Row `n` of an interlaced picture of `height` rows, as stored, is this row of the
    // picture: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static std::int32_t interlacedRow(std::int32_t n, std::int32_t height) {
        // The sizes of the first three passes, rounded up so that short pictures come out right.
        // For 10 rows they are 2, 1 and 2 (rows 0 8, 4, 2 6), which leaves five odd rows. Stored
        // row 4 is past the first two passes with 1 left, so it is row 2 + 1 * 4 = 6.
        const std::int32_t pass1 = (height + 7) / 8;
        const std::int32_t pass2 = (height + 3) / 8;
        const std::int32_t pass3 = (height + 1) / 4;
        if (n < pass1) return n * 8;
        n -= pass1;
        if (n < pass2) return 4 + n * 8;
        n -= pass2;
        if (n < pass3) return 2 + n * 4;
        return 1 + (n - pass3) * 2;
    }

    MemoryInput input_;
    // Only a reference, so the string has to outlive the reader.
    const std::string& shownPath_;
    // Declared after input_, so it is destroyed first and closes while the input it points to
    // still exists.
    GifHandle gif_;
    GraphicsControlBlock control_{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::int64_t frameCount_ = 0;
    std::int64_t work_ = 0;
    Bitmap canvas_;
    Bitmap beforeLast_;
    int lastDisposal_ = DISPOSAL_UNSPECIFIED;
    Rect lastRect_{};
    std::vector<GifPixelType> line_;
};

} // namespace

// Two readers, because giflib only moves forward and the collector needs the full frame count
// before it can choose which frames to keep. The canvas is checked before the first walk, and
// begin() refuses too many frames or too much work before any picture is decoded.
void readGif(std::span<const std::uint8_t> bytes, const std::string& shownPath, FrameCollector& frames) {
    GifReader counting(bytes, shownPath);
    frames.checkCanvas(counting.canvas());
    counting.walk(false, nullptr);
    if (counting.frameCount() == 0) throw ImportError(&ImportTexts::noFrames, {shownPath});
    frames.begin(counting.canvas(), counting.frameCount(), counting.work());
    GifReader(bytes, shownPath).walk(true, &frames);
}

} // namespace morravix
