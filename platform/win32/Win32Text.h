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
// A path of an existing file in ANSI bytes that name that file: a name with characters
// outside the code page is given in its short form, which is plain ASCII.
std::string ansiPathFromWide(const std::wstring& path);

} // namespace morravix::win32
