/*
 * Checks and repairs UTF-8 by walking a string from sequence to sequence. sequenceLength answers
 * ASCII itself and asks decodeUtf8 about the rest; the length is the step to the next sequence,
 * and 0 means malformed. isUtf8 stops at the first 0, while utf8WithUnreadableMarked puts in a
 * mark and goes on.
 */
#include "runtime/Utf8.h"

namespace morravix {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence at text[i] (1 for ASCII), 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) return 1;
    std::size_t length = 0;
    decodeUtf8(text, i, length);
    return length;
}

} // namespace

std::uint32_t decodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they get length 0, as stray trail
    // bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        length = 0;
        return 0;
    }
    if (i + length > text.size()) {
        length = 0;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto trail = static_cast<unsigned char>(text[i + k]);
        if ((trail & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        code = (code << 6) | (trail & 0x3F);
    }
    // The bytes E0 80 AF pass the trail check but give 0x2F, below the least 0x800 of three bytes:
    // overlong, so refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        length = 0;
        return 0;
    }
    return code;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string utf8WithUnreadableMarked(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += kReplacementCharacter;
            // Only one byte is skipped, so E3 41 becomes the mark and then "A".
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace morravix
