/*
 * Puts the saver's questions to Windows directly: time, screen, cursor, registry, command line and
 * libraries. The methods keep no members between calls, and a failed lookup comes back as an empty
 * string, a null pointer or a status rather than an exception. loadLibrary takes full paths only
 * and returns an object that owns the module, finds its exports by name at each call and frees the
 * module when destroyed. A screenshot goes from the screen through a temporary DIB section into
 * the program's own Bitmap.
 */
#include "platform/win32/Win32System.h"

#include <cctype>

#include <windows.h>

#include "runtime/CommandLine.h"
#include "runtime/Paths.h"
#include "platform/win32/Win32EntryPoint.h"
#include "platform/win32/Win32Text.h"

namespace morravix::win32 {

namespace {

class Win32Library final : public Library {
public:
    explicit Win32Library(HMODULE module) : module_(module) {}
    ~Win32Library() override { FreeLibrary(module_); }
    // A copy would call FreeLibrary a second time for the same load.
    Win32Library(const Win32Library&) = delete;
    Win32Library& operator=(const Win32Library&) = delete;

    std::optional<std::uint32_t> callVerifyScreenSavePwd(NativeHandle window) override {
        using Verify = BOOL(WINAPI*)(HWND);
        const auto verify = entryPoint<Verify>(module_, "VerifyScreenSavePwd");
        // An empty result means that the export is missing, which the caller can tell from a 0
        // returned by the function itself.
        if (!verify) return std::nullopt;
        return static_cast<std::uint32_t>(verify(reinterpret_cast<HWND>(static_cast<UINT_PTR>(window))));
    }

    bool callPwdChangePasswordA(const std::string& provider, NativeHandle owner, std::uint32_t reserved1,
                                std::uint32_t reserved2) override {
        using Change = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
        const auto change = entryPoint<Change>(module_, "PwdChangePasswordA");
        if (!change) return false;
        change(provider.c_str(), reinterpret_cast<HWND>(static_cast<UINT_PTR>(owner)), reserved1,
               reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(reserved2)));
        // True says only that the export was found and called; its own DWORD result is dropped.
        return true;
    }

private:
    HMODULE module_;
};

} // namespace

bool isFullPath(const std::string& path) {
    // The third character matters: "C:\a" passes, while "C:a" depends on the current folder of
    // that drive and is refused. The cast is needed because isalpha is undefined for negative char
    // values.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       path[2] == '\\';
    const bool unc = path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
    return drive || unc;
}

std::uint32_t Win32System::readClockMs() {
    // Milliseconds of the performance counter, which kernel32 gives at any timer
    // resolution; the whole and the part seconds apart, so that no product overflows.
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const LONGLONG seconds = counter.QuadPart / frequency;
    const LONGLONG part = counter.QuadPart % frequency;
    // With a frequency of 10,000,000 and a counter of 123,456,789, seconds is 12 and part
    // 3,456,789, giving 12,000 + 345 = 12,345. The cast wraps to 0 after about 49.7 days, so
    // compare two readings by unsigned subtraction.
    return static_cast<std::uint32_t>(seconds * 1000 + part * 1000 / frequency);
}

std::uint32_t Win32System::clockSeed() {
    // The time of day in milliseconds: different from run to run, as a seed should be.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // 13:02:03.004 gives 46,923,004; the largest value, 86,399,999, fits the 32 bits.
    return ((static_cast<std::uint32_t>(now.wHour) * 60 + now.wMinute) * 60 + now.wSecond) * 1000 +
           now.wMilliseconds;
}

// FindWindowA looks at top-level windows only, so a saver window living as a child in a preview
// host does not count.
bool Win32System::fullScreenSaverExists() { return FindWindowA(kSaverWindowClass, nullptr) != nullptr; }

Rect virtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Left and top are negative when a monitor lies left of or above the primary one: left -1920
    // with a width of 3840 gives right 1920.
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Rect Win32System::screenRect() { return virtualScreen(); }

Bitmap Win32System::snapshotScreen() {
    const Rect screenArea = screenRect();
    const Size size{screenArea.width(), screenArea.height()};
    Bitmap snapshot(size.width, size.height);
    // A bitmap without pixels ends here, before any GDI object exists that would need releasing.
    if (snapshot.empty()) return snapshot;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height; // top-down: rows in the order of Bitmap
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory && section && bits) {
        HGDIOBJ previous = SelectObject(memory, section);
        // The source origin is the virtual screen's corner, possibly negative, so that the
        // leftmost monitor lands in column 0.
        BitBlt(memory, 0, 0, size.width, size.height, screen, screenArea.left, screenArea.top, SRCCOPY);
        // GDI may batch its drawing; the section's bits must not be read before the flush.
        GdiFlush();
        const auto* source = static_cast<const Pixel*>(bits);
        for (std::int32_t y = 0; y < size.height; ++y) {
            Pixel* target = snapshot.row(y);
            // At 32 bits a pixel the rows have no padding, so row y starts exactly y * width
            // pixels in.
            const Pixel* line = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width);
            // The top byte of a BI_RGB pixel carries no colour and may hold anything; it is
            // cleared.
            for (std::int32_t x = 0; x < size.width; ++x) target[x] = line[x] & 0x00FFFFFFu;
        }
        // The section must leave the context before DeleteObject, which fails on a selected
        // bitmap.
        SelectObject(memory, previous);
    }
    if (section) DeleteObject(section);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return snapshot;
}

void Win32System::setScreenSaverRunning(bool running) {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

// Windows keeps a display count and shows the cursor while it is 0 or more. The new count is
// returned, so each hide needs a matching show.
std::int32_t Win32System::showCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

RegistryDword Win32System::readUserDword(const std::string& key, const std::string& value) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        // Any failure to open the key is reported this way, a refused access included.
        return {RegistryStatus::KeyMissing, 0};
    }
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    const LONG status = RegQueryValueExA(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(opened);
    // A value of another type or size counts as unreadable; one longer than four bytes already
    // fails in the query, as data has no room for it.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) {
        return {RegistryStatus::ValueUnreadable, 0};
    }
    return {RegistryStatus::Found, data};
}

std::string Win32System::systemDirectory() {
    char buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    // When the buffer is too small the call returns the size needed, not a copied length, so such
    // a result must not be used to read the buffer.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(buffer, length);
}

std::unique_ptr<Library> Win32System::loadLibrary(const std::string& fullPath) {
    // A bare or relative name would go through the library search, where a file planted in
    // the current folder could take its place: such a name is not loaded at all.
    if (!isFullPath(fullPath)) return nullptr;
    // The flag makes the loader look for the library's own dependencies in that library's folder
    // first; it is defined for absolute paths only, which the check above ensures.
    HMODULE module = LoadLibraryExA(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return nullptr;
    return std::make_unique<Win32Library>(module);
}

std::vector<std::string> Win32System::arguments() { return splitCommandLine(GetCommandLineA()); }

// The qualifier picks the free function; without it the name would find this method, which would
// call itself forever.
std::string Win32System::executablePath() { return morravix::executablePath(); }

std::string Win32System::samplesFolder() { return extractFilePath(executablePath()) + "samples\\"; }

void Win32System::showErrorBox(const std::string& caption, const std::string& message) {
    // Owned by our active window when there is one, and top-most, so that the box is never
    // hidden behind the top-most saver window.
    MessageBoxW(GetActiveWindow(), wideFromUtf8(message).c_str(), wideFromUtf8(caption).c_str(),
                MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

} // namespace morravix::win32
