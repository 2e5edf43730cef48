// A password provider for the tests: VerifyScreenSavePwd refuses the first call and
// accepts every later one. The calls are counted in the file "<this library>.count".
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Answers password checks from a count kept on disk, not in memory, so it survives unloading the
// library. DllMain stores the module handle first, because the count file's name is built from the
// library's own path.
HMODULE self = nullptr;

std::wstring countFile() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    return std::wstring(path, length) + L".count";
}

int readCount(const std::wstring& file) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // No file yet counts as zero earlier calls.
    if (handle == INVALID_HANDLE_VALUE) return 0;
    char buffer[16] = {};
    DWORD read = 0;
    // One byte stays unread, so the zeroed buffer always ends the text for atoi.
    ReadFile(handle, buffer, sizeof(buffer) - 1, &read, nullptr);
    CloseHandle(handle);
    return std::atoi(buffer);
}

void writeCount(const std::wstring& file, int count) {
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    const std::string text = std::to_string(count);
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(handle);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
    const std::wstring file = countFile();
    const int count = readCount(file) + 1;
    writeCount(file, count);
    // The first call makes the count 1 and is refused; the second makes it 2 and passes.
    return count >= 2 ? TRUE : FALSE;
}
