// The entry of morravix.scr: the real System and Application, then the portable program,
// which reports its own errors and answers the exit code.
#include <windows.h>

#include "app/MorravixMain.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32System.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries the system loads by name later come from System32 only, never from the
    // folder the .scr was unpacked in.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    morravix::win32::Win32System system;
    morravix::win32::Win32Application application(system);
    return morravix::MorravixMain(application, system);
}
