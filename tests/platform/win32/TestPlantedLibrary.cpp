// A winmm.dll as someone could leave it beside a downloaded .scr: it has winmm's timer
// functions, and on loading writes "<this library>.loaded" to show that it ran.
#include <windows.h>

namespace {

void markLoaded(HMODULE self) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH - 8);
    if (length == 0) return;
    lstrcpyW(path + length, L".loaded");
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

} // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI timeGetTime() { return GetTickCount(); }
__declspec(dllexport) UINT WINAPI timeBeginPeriod(UINT) { return 0; }
__declspec(dllexport) UINT WINAPI timeEndPeriod(UINT) { return 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) markLoaded(instance);
    return TRUE;
}

} // extern "C"
