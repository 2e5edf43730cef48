// A stand-in for the screen-saver host: a window painted with a known pattern, whose handle
// it prints in decimal. It destroys the window after the given seconds or as soon as the
// signal file exists, then waits a little so that its child windows see the end.
//   host <seconds> <signal-file> [fullscreen]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/platform/win32/Pattern.h"

namespace {

// Paints the pattern in a window and closes it on a timer. wmain fills the two globals before it
// creates the window, and the window procedure only reads them. A 100 ms timer polls both end
// conditions; the first one met destroys the window, and WM_DESTROY posts the quit message that
// ends the main loop.
std::wstring signalFile;
// In GetTickCount milliseconds: an argument of 5 gives the start tick plus 5000.
DWORD deadline = 0;

void paintPattern(HWND window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    // Steps start at the client origin and match the cell size, so one colour fills each square:
    // (40, 0) gives palette index 1, green.
    for (int y = 0; y < area.bottom; y += kPatternCell) {
        for (int x = 0; x < area.right; x += kPatternCell) {
            const unsigned rgb = patternColour(x, y);
            // patternColour has red in the high byte, while COLORREF has it in the low one:
            // 0xFF0000 becomes 0x0000FF.
            HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            const RECT cell{x, y, x + kPatternCell, y + kPatternCell};
            FillRect(context, &cell, brush);
            DeleteObject(brush);
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paintPattern(window);
        return 0;
    case WM_TIMER:
        // Only the file's existence counts, so an empty one is enough.
        if (GetTickCount() >= deadline || GetFileAttributesW(signalFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            KillTimer(window, 1);
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: host <seconds> <signal-file> [fullscreen]\n", stderr);
        return 2;
    }
    // Text that is not a number gives 0, so the window closes on the first timer tick.
    deadline = GetTickCount() + static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)) * 1000;
    signalFile = argv[2];
    const bool fullScreen = argc > 3 && std::wstring(argv[3]) == L"fullscreen";

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"MorravixTestHost";
    RegisterClassExW(&windowClass);

    // WS_CLIPCHILDREN keeps the pattern from being painted over child windows.
    HWND window = fullScreen
                      ? CreateWindowExW(0, L"MorravixTestHost", L"Test host", WS_POPUP | WS_CLIPCHILDREN,
                                        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                                        nullptr, nullptr, instance, nullptr)
                      : CreateWindowExW(0, L"MorravixTestHost", L"Test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                        40, 40, 360, 280, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // UpdateWindow has painted by now, so a reader gets the handle of a finished window. Without
    // the flush a piped line could stay in the buffer.
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    std::fflush(stdout);
    SetTimer(window, 1, 100, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Let other processes' windows that lived inside ours finish their own end.
    const DWORD linger = GetTickCount() + 1000;
    // PeekMessageW does not block, so the loop can end on time; the sleep keeps it from spinning.
    while (GetTickCount() < linger) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(20);
    }
    return 0;
}
