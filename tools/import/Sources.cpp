/*
 * Tells GIF, WebP and PNG apart by the file's bytes; whatever fits none of them is Unknown.
 */
#include "tools/import/Sources.h"

#include <cstring>

#include "runtime/ImageFile.h"

namespace morravix {

SourceFormat sourceFormat(std::span<const std::uint8_t> bytes) {
    const auto startsWith = [&](std::size_t at, const char* text) {
        const std::size_t length = std::strlen(text);
        return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
    };
    if (startsWith(0, "GIF87a") || startsWith(0, "GIF89a")) return SourceFormat::Gif;
    // Other formats share the RIFF container, so bytes 8 to 11 must also read WEBP.
    if (startsWith(0, "RIFF") && startsWith(8, "WEBP")) return SourceFormat::Webp;
    if (looksLikePng(bytes)) return SourceFormat::Png;
    return SourceFormat::Unknown;
}

} // namespace morravix
