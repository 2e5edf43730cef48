// The conversion of text to a signed 32-bit integer:
// leading spaces (code 32 only), then "$" and hexadecimal digits up to $FFFFFFFF (values
// from $80000000 are the negative numbers of that bit pattern), or an optional sign and
// decimal digits within the 32-bit range; nothing after the digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morravix {

std::optional<std::int32_t> parseInteger(std::string_view text);

// The value, or `fallback` when the text is not a valid integer.
std::int32_t integerOr(std::string_view text, std::int32_t fallback);

// The value, or an Error "'%s' は整数ではありません" with the text.
std::int32_t integerOrError(std::string_view text);

} // namespace morravix
