// UTF-8 as the program reads it: well-formed sequences only (no overlong forms, no
// surrogates), so that bytes of another encoding are told apart from text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morravix {

// The code point of the UTF-8 sequence at text[i], and its length; length 0 when the bytes
// there are not a well-formed sequence.
std::uint32_t decodeUtf8(std::string_view text, std::size_t i, std::size_t& length);

// True when every byte of `text` belongs to a well-formed sequence.
bool isUtf8(std::string_view text);

// `text` with each byte that belongs to no well-formed sequence shown as U+FFFD.
std::string utf8WithUnreadableMarked(std::string_view text);

} // namespace morravix
