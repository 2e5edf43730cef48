// Looks at the system from outside the saver, for e2e_wine.py:
//   probe saver-running            prints 1 or 0 (SPI_GETSCREENSAVERRUNNING)
//   probe virtual-screen           prints left top right bottom of every monitor together
//   probe resources <file>         prints what Windows shows of a program, one line each:
//                                  name (string 1), product, version, description,
//                                  copyright, icons
//   probe controls <class>         prints each visible top-level window of that class and
//                                  its child controls, one per line:
//                                  class <TAB> text <TAB> state <TAB> left top right bottom
//                                  (state: a scroll bar's position, a button's check state;
//                                  the window's own line, class "window", gives whether it
//                                  takes input and its client area on the screen)
//   probe display-mode <w> <h>     changes the primary display's resolution, as a user does in
//                                  the display settings; exit code 1 when the system refuses
// Texts are UTF-8. Exit code 1 when the window is not there, 3 when it did not answer within
// a few seconds (its thread busy): the caller asks again.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

void print(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Set when a window did not answer: what was printed is then not the whole of it.
bool unanswered = false;

// A message to a window of another process, given up after a few seconds: a thread that is
// busy (or hung) must not hold the probe.
LRESULT ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (unanswered) return 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result)) {
        unanswered = true;
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// WM_GETTEXT, not GetWindowTextW: for a window of another process only the message
// reaches an edit control's current text.
std::wstring windowText(HWND window) {
    const auto length = static_cast<std::size_t>(ask(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    text.resize(static_cast<std::size_t>(ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[256];
    return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 256)));
}

std::string rectText(const RECT& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom);
}

BOOL CALLBACK printChild(HWND child, LPARAM);

// Every visible top-level window of the class, each followed by its controls.
BOOL CALLBACK printTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<std::pair<std::wstring, int>*>(parameter);
    if (!IsWindowVisible(window) || className(window) != search->first) return TRUE;
    ++search->second;
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    print("window\t" + utf8(windowText(window)) + "\t" + (IsWindowEnabled(window) ? "1" : "0") + "\t" +
          rectText(client) + "\n");
    EnumChildWindows(window, &printChild, 0);
    return TRUE;
}

BOOL CALLBACK printChild(HWND child, LPARAM) {
    const std::wstring kind = className(child);
    long long state = 0;
    if (_wcsicmp(kind.c_str(), L"ScrollBar") == 0) {
        state = GetScrollPos(child, SB_CTL);
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0) {
        state = ask(child, BM_GETCHECK, 0, 0);
    }
    RECT rect;
    GetWindowRect(child, &rect);
    print(utf8(kind) + "\t" + utf8(windowText(child)) + "\t" + std::to_string(state) + "\t" + rectText(rect) + "\n");
    return TRUE;
}

std::wstring versionValue(const std::vector<BYTE>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

int printResources(const wchar_t* file) {
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    wchar_t name[256] = {};
    const int length = LoadStringW(module, 1, name, 256);
    print("name\t" + utf8(std::wstring(name, static_cast<std::size_t>(length))) + "\n");
    std::vector<BYTE> info(GetFileVersionInfoSizeW(file, nullptr));
    if (!info.empty() && GetFileVersionInfoW(file, 0, static_cast<DWORD>(info.size()), info.data())) {
        print("product\t" + utf8(versionValue(info, L"ProductName")) + "\n");
        print("version\t" + utf8(versionValue(info, L"FileVersion")) + "\n");
        print("description\t" + utf8(versionValue(info, L"FileDescription")) + "\n");
        print("copyright\t" + utf8(versionValue(info, L"LegalCopyright")) + "\n");
    }
    FreeLibrary(module);
    const auto icons = reinterpret_cast<UINT_PTR>(ExtractIconW(GetModuleHandleW(nullptr), file, UINT(-1)));
    print("icons\t" + std::to_string(icons) + "\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"saver-running") {
        BOOL running = FALSE;
        SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        print(running ? "1\n" : "0\n");
        return 0;
    }
    if (command == L"virtual-screen") {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        print(rectText({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        top + GetSystemMetrics(SM_CYVIRTUALSCREEN)}) + "\n");
        return 0;
    }
    if (command == L"display-mode" && argc > 3) {
        // The current mode with another size: its depth and rate stay as they are.
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
        mode.dmPelsWidth = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
        mode.dmPelsHeight = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        const LONG result = ChangeDisplaySettingsW(&mode, 0);
        if (result == DISP_CHANGE_SUCCESSFUL) return 0;
        print("refused: " + std::to_string(result) + "\n");
        return 1;
    }
    if (command == L"resources" && argc > 2) return printResources(argv[2]);
    if (command == L"controls" && argc > 2) {
        std::pair<std::wstring, int> search{argv[2], 0};
        EnumWindows(&printTopLevel, reinterpret_cast<LPARAM>(&search));
        if (unanswered) return 3;
        return search.second > 0 ? 0 : 1;
    }
    print("usage: probe saver-running | probe virtual-screen | probe display-mode <w> <h> | probe resources <file> | probe controls <class>\n");
    return 2;
}
