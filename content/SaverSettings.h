// The seven user settings and their store in the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

namespace morravix {

struct SaverSettings;

// One setting: its key in the settings file, the member that holds it, its default when the
// key is missing or unreadable.
template <class Value>
struct Setting {
    // A text's default is a literal: the table stays a constant.
    using Fallback = std::conditional_t<std::is_same_v<Value, std::string>, const char*, Value>;

    const char* key;
    Value SaverSettings::*member;
    Fallback fallback;
};

template <class Value, class Fallback>
Setting(const char*, Value SaverSettings::*, Fallback) -> Setting<Value>;

// The default of a setting, from the settings table.
template <class Value>
Value settingDefault(Value SaverSettings::*member);

struct SaverSettings {
    std::int32_t Speed = settingDefault(&SaverSettings::Speed);
    std::int32_t MorravixCnt = settingDefault(&SaverSettings::MorravixCnt);
    std::int32_t DspMode = settingDefault(&SaverSettings::DspMode);
    bool StopOnKey = settingDefault(&SaverSettings::StopOnKey);
    bool StopOnMouseMove = settingDefault(&SaverSettings::StopOnMouseMove);
    bool StopOnMouseClick = settingDefault(&SaverSettings::StopOnMouseClick);
    // Under the key "Script": the path of the script file.
    std::string scriptPath = settingDefault(&SaverSettings::scriptPath);

    friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

inline constexpr const char* kSettingsSection = "Morravix";

// Every setting once, in the order of the file: reading, writing, morravix-check and the
// settings dialog all walk this table.
inline constexpr std::tuple kSettingsTable{
    Setting{"Speed", &SaverSettings::Speed, 10},
    Setting{"MorravixCnt", &SaverSettings::MorravixCnt, 5},
    Setting{"DspMode", &SaverSettings::DspMode, 0},
    Setting{"StopOnKey", &SaverSettings::StopOnKey, true},
    Setting{"StopOnMouseMove", &SaverSettings::StopOnMouseMove, true},
    Setting{"StopOnMouseClick", &SaverSettings::StopOnMouseClick, true},
    Setting{"Script", &SaverSettings::scriptPath, ""},
};

// Calls `visit` with each entry of the table, in its order.
template <class Visit>
void forEachSetting(Visit&& visit) {
    std::apply([&](const auto&... setting) { (visit(setting), ...); }, kSettingsTable);
}

// Calls `visit` with the entry of `table` (a tuple of entries that each name a member of
// SaverSettings in `member`) that names `member`.
template <class Table, class Value, class Visit>
void forEntryOf(const Table& table, Value SaverSettings::*member, Visit&& visit) {
    const auto visitWhenNamed = [&](const auto& entry) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(entry.member)>, Value SaverSettings::*>) {
            if (entry.member == member) visit(entry);
        }
    };
    std::apply([&](const auto&... entry) { (visitWhenNamed(entry), ...); }, table);
}

template <class Value>
Value settingDefault(Value SaverSettings::*member) {
    Value found{};
    forEntryOf(kSettingsTable, member, [&](const auto& setting) { found = setting.fallback; });
    return found;
}

// Reads the seven settings, in their order, each with its default.
SaverSettings ReadSettings(const std::string& settingsFile);
// Writes them, in the same order, a write each; a refused write raises
// "%s に書き込めません" and the keys after it are not written. On Linux the file's folder
// is made when missing.
void WriteSettings(const std::string& settingsFile, const SaverSettings& settings);

// The script the saver plays when none is chosen: the bundled chick in `samplesFolder`,
// which ends with its separator; empty when the run has no samples folder.
std::string bundledScript(const std::string& samplesFolder);
// The script the saver plays: the chosen one, else the bundled one. The stored setting
// stays empty until the user chooses.
std::string scriptToPlay(const SaverSettings& settings, const std::string& samplesFolder);

// Where the program keeps its settings, given the executable's full path.
// Windows: the executable's path with the extension ".ini".
// Linux: that file when it exists; otherwise $XDG_CONFIG_HOME/morravix/morravix.ini
// (~/.config when the variable is unset), for reading and writing alike.
std::string SettingsFilePath(const std::string& executablePath);

} // namespace morravix
