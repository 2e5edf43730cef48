/*
 * Converts between wide strings and UTF-8 or ANSI bytes, asking Windows twice each time: first for
 * the length, then for the text. Lengths are passed explicitly, so the input needs no terminator
 * and embedded zeros survive. Paths build on the ANSI conversion and try the file's short name
 * when characters would be lost.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <vector>

namespace morravix::win32 {

namespace {

std::wstring toWide(UINT codePage, std::string_view text) {
    // Windows treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

std::wstring wideFromUtf8(std::string_view text) { return toWide(CP_UTF8, text); }
std::wstring wideFromAnsi(std::string_view text) { return toWide(CP_ACP, text); }

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    // The last two arguments must be null for CP_UTF8, or the call fails.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

std::string ansiFromWide(std::wstring_view text, bool* exact) {
    if (exact) *exact = true;
    if (text.empty()) return {};
    BOOL usedDefault = FALSE;
    // Without this flag Windows would put a look-alike for a missing character and the loss would
    // go unreported; with it the default character is used and usedDefault is set.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, &usedDefault);
    if (exact) *exact = !usedDefault;
    return bytes;
}

std::string ansiPathFromWide(const std::wstring& path) {
    bool exact = true;
    std::string bytes = ansiFromWide(path, &exact);
    if (exact) return bytes;
    std::vector<wchar_t> shortPath(32768);
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    // A length of 0 is a failure, and one not below the buffer size is the room needed. Either way
    // the caller gets the first conversion, default characters included.
    if (length == 0 || length >= shortPath.size()) return bytes;
    return ansiFromWide(std::wstring_view(shortPath.data(), length));
}

} // namespace morravix::win32
