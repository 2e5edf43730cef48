#include "content/SaverSettings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "runtime/IniFile.h"
#include "runtime/Paths.h"

namespace morravix {

SaverSettings ReadSettings(const std::string& settingsFile) {
    const IniFile ini(settingsFile);
    SaverSettings s;
    s.Speed = ini.readInteger(kSettingsSection, "Speed", 10);
    s.MorravixCnt = ini.readInteger(kSettingsSection, "MorravixCnt", 5);
    s.DspMode = ini.readInteger(kSettingsSection, "DspMode", 0);
    s.StopOnKey = ini.readBool(kSettingsSection, "StopOnKey", true);
    s.StopOnMouseMove = ini.readBool(kSettingsSection, "StopOnMouseMove", true);
    s.StopOnMouseClick = ini.readBool(kSettingsSection, "StopOnMouseClick", true);
    s.Script = ini.readString(kSettingsSection, "Script", "");
    return s;
}

void WriteSettings(const std::string& settingsFile, const SaverSettings& settings) {
#ifndef _WIN32
    // The user's configuration folder may not hold a morravix folder yet. When it cannot be
    // made, the first write reports the file.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path(), ignored);
#endif
    const IniFile ini(settingsFile);
    ini.writeInteger(kSettingsSection, "Speed", settings.Speed);
    ini.writeInteger(kSettingsSection, "MorravixCnt", settings.MorravixCnt);
    ini.writeInteger(kSettingsSection, "DspMode", settings.DspMode);
    ini.writeBool(kSettingsSection, "StopOnKey", settings.StopOnKey);
    ini.writeBool(kSettingsSection, "StopOnMouseMove", settings.StopOnMouseMove);
    ini.writeBool(kSettingsSection, "StopOnMouseClick", settings.StopOnMouseClick);
    ini.writeString(kSettingsSection, "Script", settings.Script);
}

std::string SettingsFilePath(const std::string& executablePath) {
    const std::string beside = changeFileExt(executablePath, ".ini");
#ifdef _WIN32
    return beside;
#else
    // A program installed under /usr cannot write beside itself: use the user's
    // configuration folder unless a file beside the executable says otherwise.
    if (fileExists(beside)) return beside;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        return std::string(config) + "/morravix/morravix.ini";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/morravix/morravix.ini";
#endif
}

} // namespace morravix
