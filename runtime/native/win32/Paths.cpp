// Paths and file replacement on Windows: names are bytes of the ANSI code page, whose
// double-byte characters the scans step over. Leaves out: wide-character (W) paths.
#include "runtime/Paths.h"
#include "runtime/native/NativeFiles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morravix {

namespace {

bool ansiLeadByte(unsigned char byte) {
    return IsDBCSLeadByte(byte) != 0;
}

constexpr PathRules kAnsiRules{"\\:", &ansiLeadByte};

} // namespace

const PathRules& nativePathRules() {
    return kAnsiRules;
}

bool fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string executablePath() {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

std::string absolutePath(const std::string& path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<char> buffer(needed);
    const DWORD length = GetFullPathNameA(path.c_str(), needed, buffer.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return std::string(buffer.data(), length);
}

std::string pathForDisplay(const std::string& path) {
    if (path.empty()) return path;
    const int size = static_cast<int>(path.size());
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    if (wideLength <= 0) return path;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), wideLength);
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (utf8Length <= 0) return path;
    std::string out(static_cast<std::size_t>(utf8Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), utf8Length, nullptr, nullptr);
    return out;
}

namespace native {

namespace {

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() > 0x40000000u ? 0x40000000u : bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Claims the disk space of contents of `size` bytes before the old ones are overwritten,
// so that a full disk refuses the write while the file is still whole.
bool reserveSize(HANDLE file, std::size_t size) {
    LARGE_INTEGER current{};
    if (!GetFileSizeEx(file, &current)) return false;
    if (static_cast<std::uint64_t>(current.QuadPart) >= size) return true;
    LARGE_INTEGER wanted{};
    wanted.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(file, wanted, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    // Whatever part was claimed goes again, so the file keeps its size.
    if (!ok && SetFilePointerEx(file, current, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    const LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ok;
}

bool writeInPlace(const std::string& path, std::string_view bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = reserveSize(file, bytes.size()) && writeAll(file, bytes) && SetEndOfFile(file) && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

// The temporary file that takes the place of `path` in its folder.
std::string temporaryPath(const std::string& path) {
    return path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

HANDLE createNew(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes the bytes into `file`, the new file `temporary`, which then takes the place of
// `path`; closes `file`, and removes the temporary file when it fails.
bool fillAndRename(HANDLE file, const std::string& temporary, const std::string& path, std::string_view bytes) {
    bool ok = writeAll(file, bytes) && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (ok && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

} // namespace

std::string_view lineEnd() {
    return "\r\n";
}

bool replaceFileContents(const std::string& path, std::string_view bytes) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return false;

    const std::string temporary = temporaryPath(path);
    const HANDLE file = createNew(temporary);
    if (file == INVALID_HANDLE_VALUE) return exists && writeInPlace(path, bytes);
    return fillAndRename(file, temporary, path, bytes);
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = temporaryPath(path);
    const HANDLE file = createNew(temporary);
    return file != INVALID_HANDLE_VALUE && fillAndRename(file, temporary, path, bytes);
}

} // namespace native

} // namespace morravix
