// Shift-JIS as Japanese Windows writes it (code page 932), for the names of scripts made
// there: the C library's converter both ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morravix::native {

// `text` converted whole; nothing when a byte or character has no counterpart.
std::optional<std::string> utf8FromShiftJis(std::string_view text);
std::optional<std::string> shiftJisFromUtf8(std::string_view text);

} // namespace morravix::native
