// The system's password services: the registry value that says whether a saver password
// is set, and the provider libraries, loaded from the system directory only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/System.h"

namespace morravix::password {

inline constexpr const char* kDesktopKey = "Control Panel\\desktop";
inline constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";
inline constexpr const char* kVerifyLibrary = "PASSWORD.CPL";
inline constexpr const char* kChangeLibrary = "MPR.DLL";
inline constexpr const char* kChangeProvider = "SCRSAVE";

// `directory` joined with `libraryName` by one backslash; empty when the directory is
// unknown, since a bare name would send the loader searching where anyone may plant a file.
std::string systemLibraryPath(std::string_view directory, std::string_view libraryName);

// The library from the system directory; nullptr when it cannot be loaded or the
// directory is unknown.
std::unique_ptr<Library> loadSystemLibrary(System& system, std::string_view libraryName);

} // namespace morravix::password
