#include "platform/win32/Win32Application.h"

#include <commctrl.h>
#include <cderr.h>
#include <commdlg.h>
#include <mmsystem.h>

#include <algorithm>
#include <vector>

#include "runtime/Paths.h"
#include "runtime/Texts.h"
#include "platform/win32/Win32EntryPoint.h"
#include "platform/win32/Win32Text.h"

namespace morravix::win32 {

namespace {

constexpr const wchar_t* kApplicationClass = L"MorravixApplication";

// timeBeginPeriod or timeEndPeriod. winmm is none of the system's known DLLs, so it is
// taken from System32 by name at run time: a winmm.dll beside the .scr is never loaded.
using TimerPeriodCall = UINT(WINAPI*)(UINT);
TimerPeriodCall timerPeriodCall(const char* name) {
    static const HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return entryPoint<TimerPeriodCall>(winmm, name);
}

HWND toWindow(NativeHandle handle) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(handle)); }

HWND createApplicationWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kApplicationClass;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, wideFromUtf8(texts().applicationTitle).c_str(),
                           WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

// "description|pattern" as the file dialog takes it: NUL after each, and one more at the end.
std::wstring openFileFilter(const FileDialogRequest& request) {
    std::wstring filter = wideFromUtf8(request.filterDescription);
    filter.push_back(L'\0');
    filter += wideFromUtf8(request.filterPattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

// The fastest refresh of the monitors on the desktop, in microseconds; 0 when none says
// (a rate of 0 or 1 stands for the hardware's default).
std::uint32_t fastestMonitorPeriodUs() {
    DWORD fastest = 0;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0 &&
            EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1) {
            fastest = std::max(fastest, mode.dmDisplayFrequency);
        }
        device.cb = sizeof(device);
    }
    return fastest > 0 ? static_cast<std::uint32_t>(1'000'000 / fastest) : 0;
}

} // namespace

Win32Application::Win32Application(System& system) : Application(system) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    applicationWindow_ = createApplicationWindow();
}

Win32Application::~Win32Application() {
    // Windows still up here outlived the loop (an error ended the program early): they go
    // without running handlers, whose objects may already be gone.
    if (saver_) saver_->forgetEvents();
    destroyForms();
    if (applicationWindow_) DestroyWindow(applicationWindow_);
}

NativeHandle Win32Application::applicationWindow() const { return reinterpret_cast<UINT_PTR>(applicationWindow_); }

void Win32Application::showWindow(NativeHandle window, bool show) {
    ShowWindow(toWindow(window), show ? SW_SHOW : SW_HIDE);
}

Rect Win32Application::windowRect(NativeHandle window) {
    RECT rect{};
    if (!GetWindowRect(toWindow(window), &rect)) return {};
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool Win32Application::windowExists(NativeHandle window) { return window != 0 && IsWindow(toWindow(window)); }

SaverForm& Win32Application::createSaverForm(SaverFormEvents& events) {
    saver_ = std::make_unique<Win32SaverForm>(*this, events);
    saver_->create(applicationWindow_);
    return *saver_;
}

DialogForm& Win32Application::createDialogForm(const DialogLayout& layout, DialogEvents& events,
                                               NativeHandle owner) {
    const auto role = owner ? Win32DialogForm::Role::HostedMainWindow : Win32DialogForm::Role::MainWindow;
    dialog_ = std::make_unique<Win32DialogForm>(*this, layout, &events, owner ? toWindow(owner) : applicationWindow_,
                                                role, [this] {
        if (dialog_ && dialog_->window()) ShowWindow(dialog_->window(), SW_HIDE);
        terminate();
    });
    guard([&] { events.FormCreate(*dialog_); });
    return *dialog_;
}

HWND Win32Application::currentOwner() const {
    if (dialog_ && dialog_->window()) return dialog_->window();
    if (saver_ && saver_->window()) return saver_->window();
    return applicationWindow_;
}

void Win32Application::runModalBox(const DialogLayout& layout) {
    HWND owner = currentOwner();
    bool done = false;
    Win32DialogForm box(*this, layout, nullptr, owner, Win32DialogForm::Role::ModalBox, [&done] { done = true; });
    if (!box.window()) return;

    EnableWindow(owner, FALSE);
    box.show();
    while (!done) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam)); // for the outer loop
            break;
        }
        if (IsDialogMessageW(box.window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The owner takes input again before the box goes, so that it is the one activated.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
}

std::optional<std::string> Win32Application::runOpenFileDialog(const FileDialogRequest& request) {
    const std::wstring filter = openFileFilter(request);
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring start = wideFromAnsi(request.fileName);
    if (start.size() < file.size()) std::copy(start.begin(), start.end(), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = currentOwner();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    // With no name to start from, the samples beside the saver, not the working folder
    // (System32 when Windows starts it).
    const std::wstring samples = start.empty() ? wideFromAnsi(installedSamplesFolder(executablePath())) : L"";
    if (!samples.empty()) dialog.lpstrInitialDir = samples.c_str();
    BOOL chosen = GetOpenFileNameW(&dialog);
    if (!chosen && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        // A stored name the dialog cannot start from: start from nothing instead.
        std::fill(file.begin(), file.end(), L'\0');
        chosen = GetOpenFileNameW(&dialog);
    }
    if (!chosen) return std::nullopt;
    return ansiPathFromWide(file.data());
}

bool Win32Application::hasMainForm() const {
    return (saver_ && saver_->window()) || (dialog_ && dialog_->window());
}

void Win32Application::showMainForm() {
    if (saver_ && saver_->window()) {
        // Ticks are polled from the clock: a 1 ms timer resolution keeps the waits short.
        const TimerPeriodCall beginPeriod = timerPeriodCall("timeBeginPeriod");
        finerTimer_ = beginPeriod != nullptr && beginPeriod(1) == TIMERR_NOERROR;
        saver_->show();
    } else if (dialog_) {
        dialog_->show();
    }
}

bool Win32Application::processOneMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) {
        terminate();
        return true;
    }
    // Tab, Enter and the arrow keys between the settings dialog's controls.
    if (dialog_ && dialog_->window() && IsDialogMessageW(dialog_->window(), &message)) return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void Win32Application::waitForMessage(std::optional<std::uint32_t> timeoutMs) {
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs ? *timeoutMs : INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

std::uint32_t Win32Application::refreshPeriodUs() {
    if (!refreshPeriod_) refreshPeriod_ = fastestMonitorPeriodUs();
    return *refreshPeriod_;
}

void Win32Application::destroyForms() {
    if (saver_) saver_->destroy();
    if (dialog_) dialog_->destroy();
    if (finerTimer_) {
        timerPeriodCall("timeEndPeriod")(1);
        finerTimer_ = false;
    }
}

} // namespace morravix::win32
