/*
 * Turns collected frames into BMP files and a script that lists and times them. writeFigure
 * decides on the border once for the whole figure, then enlarges, keys, encodes and hands over
 * each frame, and writes the script last. The writer gets a view of a buffer that lives only
 * during the call, so it must use the bytes before it returns.
 */
#include "tools/import/FigureFiles.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "runtime/ImageFile.h"
#include "tools/import/ImportTexts.h"

namespace morravix {

namespace {

constexpr Pixel kMagenta = 0xFF00FF;
constexpr std::uint32_t kColours = 1u << 24;

bool isTransparent(Pixel pixel) {
    return (pixel & kTransparentMark) == kTransparentMark;
}

// `frame` enlarged `scale` times by nearest pixel, `border` transparent pixels around it.
Bitmap placed(const Bitmap& frame, std::int32_t scale, std::int32_t border) {
    // Starts fully transparent, so the border needs no drawing. A 10 x 8 frame at scale 2 with
    // border 1 becomes 22 x 18.
    Bitmap out(frame.width() * scale + 2 * border, frame.height() * scale + 2 * border, kTransparentMark);
    for (std::int32_t y = 0; y < frame.height() * scale; ++y) {
        const Pixel* from = frame.row(y / scale);
        Pixel* to = out.row(y + border) + border;
        for (std::int32_t x = 0; x < frame.width() * scale; ++x) to[x] = from[x / scale];
    }
    return out;
}

// Index 7 gives NAME-007.bmp; from 1000 on the number simply grows longer.
std::string frameName(const std::string& name, std::size_t index) {
    char number[32];
    std::snprintf(number, sizeof number, "-%03zu.bmp", index);
    return name + number;
}

} // namespace

std::int32_t stepDuration(std::int64_t ms) {
    // Clamped in 64 bits before the cast: 100 gives 99, while 0 and 1 both give 1.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms - 1, 1, std::numeric_limits<std::int32_t>::max()));
}

Pixel keyColour(const Bitmap& frame, std::int32_t index) {
    std::vector<bool> used(kColours);
    for (const Pixel pixel : frame.pixels()) {
        if (!isTransparent(pixel)) used[pixel & 0xFFFFFF] = true;
    }
    if (!used[kMagenta]) return kMagenta;
    // With magenta taken, the lowest unused colour value serves.
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) throw ImportError(&ImportTexts::noKeyColour, {std::to_string(index)});
    return static_cast<Pixel>(free - used.begin());
}

bool writeFigure(const FrameCollector& frames, const std::string& name, const FileWriter& write) {
    // One opaque corner is enough to border every frame, so that all grow by the same amount.
    const bool bordered = std::ranges::any_of(frames.frames(), [](const Bitmap& f) { return !isTransparent(f.pixel(0, 0)); });
    std::string script = "Made by morravix-import.\r\n[PtnDef]\r\n";
    for (std::size_t i = 0; i < frames.frames().size(); ++i) {
        Bitmap frame = placed(frames.frames()[i], frames.options().scale, bordered ? 1 : 0);
        // Chosen per frame, before the marks are replaced, as they tell which pixels are
        // transparent.
        const Pixel key = keyColour(frame, static_cast<std::int32_t>(i));
        for (std::int32_t y = 0; y < frame.height(); ++y) {
            Pixel* row = frame.row(y);
            for (std::int32_t x = 0; x < frame.width(); ++x) row[x] = isTransparent(row[x]) ? key : row[x];
        }
        const std::string file = frameName(name, i);
        write(file, encodeBmp(frame));
        script += file + "\r\n";
    }
    script += "[/PtnDef]\r\n[ScriptDef]\r\n";
    for (std::size_t i = 0; i < frames.showMs().size(); ++i) {
        script += std::to_string(i) + "-" + std::to_string(stepDuration(frames.showMs()[i])) + "\r\n";
    }
    script += "[/ScriptDef]\r\n";
    write(name + ".mvs", std::span(reinterpret_cast<const std::uint8_t*>(script.data()), script.size()));
    return bordered;
}

} // namespace morravix
