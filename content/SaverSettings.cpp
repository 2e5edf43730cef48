/*
 * Moves the user settings between a SaverSettings struct and an INI file, and works out which
 * settings file and which script apply. Reading and writing both walk the settings table, and
 * overloads on the value's type pick the matching INI call for each entry. A setting of an
 * existing type therefore needs only a member and a table row, while a new type also needs a
 * readValue and a writeValue overload.
 */
#include "content/SaverSettings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "runtime/IniFile.h"
#include "runtime/Paths.h"

namespace morravix {

namespace {

std::int32_t readValue(const IniFile& ini, const Setting<std::int32_t>& setting) {
    return ini.readInteger(kSettingsSection, setting.key, setting.fallback);
}
bool readValue(const IniFile& ini, const Setting<bool>& setting) {
    return ini.readBool(kSettingsSection, setting.key, setting.fallback);
}
std::string readValue(const IniFile& ini, const Setting<std::string>& setting) {
    return ini.readString(kSettingsSection, setting.key, setting.fallback);
}

void writeValue(const IniFile& ini, const char* key, std::int32_t value) {
    ini.writeInteger(kSettingsSection, key, value);
}
void writeValue(const IniFile& ini, const char* key, bool value) {
    ini.writeBool(kSettingsSection, key, value);
}
void writeValue(const IniFile& ini, const char* key, const std::string& value) {
    ini.writeString(kSettingsSection, key, value);
}

} // namespace

SaverSettings ReadSettings(const std::string& settingsFile) {
    const IniFile ini(settingsFile);
    SaverSettings settings;
    // The lambda is generic because the table's entries differ in type: each call resolves
    // setting.member to its own field and picks the readValue overload for it.
    forEachSetting([&](const auto& setting) { settings.*setting.member = readValue(ini, setting); });
    return settings;
}

void WriteSettings(const std::string& settingsFile, const SaverSettings& settings) {
#ifndef _WIN32
    // The user's configuration folder may not hold a morravix folder yet. When it cannot be
    // made, the first write reports the file.
    std::error_code ignored;
    // The error_code overload reports failure through its argument instead of throwing, so a
    // folder that cannot be made does not end the save here.
    std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path(), ignored);
#endif
    const IniFile ini(settingsFile);
    forEachSetting([&](const auto& setting) { writeValue(ini, setting.key, settings.*setting.member); });
}

std::string SettingsFilePath(const std::string& executablePath) {
    const std::string beside = changeFileExt(executablePath, ".ini");
#ifdef _WIN32
    return beside;
#else
    // A program installed under /usr cannot write beside itself: use the user's
    // configuration folder unless a file beside the executable says otherwise.
    if (fileExists(beside)) return beside;
    // A variable that is set but empty counts as unset; otherwise the path would start at the
    // root, as "/morravix/morravix.ini".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
        return std::string(config) + "/morravix/morravix.ini";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/morravix/morravix.ini";
#endif
}

std::string bundledScript(const std::string& samplesFolder) {
    if (samplesFolder.empty()) return {};
    // Reusing the folder's own last character keeps the path in one style: "samples/" gives
    // "samples/chick/chick.mvs". The empty check must come first, since back() needs at least one
    // character.
    const char separator = samplesFolder.back();
    return samplesFolder + "chick" + separator + "chick.mvs";
}

std::string scriptToPlay(const SaverSettings& settings, const std::string& samplesFolder) {
    return settings.scriptPath.empty() ? bundledScript(samplesFolder) : settings.scriptPath;
}

} // namespace morravix
