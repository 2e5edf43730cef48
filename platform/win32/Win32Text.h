// Text conversions between the program's strings and the wide strings of the W functions.
// Layout and message texts are UTF-8; paths are bytes of the ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace morravix::win32 {

std::wstring wideFromUtf8(std::string_view text);
std::wstring wideFromAnsi(std::string_view text);
std::string utf8FromWide(std::wstring_view text);
// The ANSI bytes of `text`; false in `exact` when a character has no ANSI form.
std::string ansiFromWide(std::wstring_view text, bool* exact = nullptr);

} // namespace morravix::win32
