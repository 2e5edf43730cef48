// The entry of morravix.scr: the real System and Application, then the portable program.
#include <windows.h>

#include "app/MorravixMain.h"
#include "platform/Errors.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32System.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    morravix::win32::Win32System system;
    morravix::win32::Win32Application application(system);
    try {
        return morravix::MorravixMain(application, system);
    } catch (const morravix::Error& error) {
        // An error outside every event handler: reported, and the program ends with 1.
        application.showError(error);
        return 1;
    }
}
