// The source readers: each composes its file's frames on the canvas and hands them to the
// collector, after telling it the canvas and the frame count. Failures raise an
// ImportError naming `shownPath`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/Geometry.h"
#include "tools/import/FrameCollector.h"

namespace morravix {

enum class SourceFormat { Gif, Webp, Png, Unknown };

// The format by the file's signature.
SourceFormat sourceFormat(std::span<const std::uint8_t> bytes);

// An animated or still GIF: disposal applied, transparent where the frames leave the
// canvas clear. Only where the build has giflib (MORRAVIX_IMPORT_GIF).
void readGif(std::span<const std::uint8_t> bytes, const std::string& shownPath, FrameCollector& frames);
// An animated or still WebP: blending and disposal applied, alpha below 128 transparent.
// Only where the build has libwebp (MORRAVIX_IMPORT_WEBP).
void readWebp(std::span<const std::uint8_t> bytes, const std::string& shownPath, FrameCollector& frames);
// A PNG sheet of `grid` cells (columns x rows), read row by row; the empty cells at its
// end are left out. Alpha below 128 is transparent. Returns the cells left out.
std::int32_t readSheet(std::span<const std::uint8_t> bytes, const std::string& shownPath, Size grid,
                       FrameCollector& frames);

} // namespace morravix
