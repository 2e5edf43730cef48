// Functions looked up by name at run time: those of a provider library, and those of newer
// Windows versions that the program uses only where they exist.
#pragma once

#include <windows.h>

namespace morravix::win32 {

// GetProcAddress answers a generic pointer; the detour through void(*)() keeps the
// compiler's function-cast check quiet for a cast we know to be right.
template <typename Function>
Function entryPoint(HMODULE module, const char* name) {
    if (!module) return nullptr;
    const FARPROC address = GetProcAddress(module, name);
    if (!address) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

} // namespace morravix::win32
