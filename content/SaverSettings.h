// The seven user settings and their store in the settings file.
#pragma once

#include <cstdint>
#include <string>

namespace morravix {

struct SaverSettings {
    std::int32_t Speed = 10;
    std::int32_t MorravixCnt = 5;
    std::int32_t DspMode = 0;
    bool StopOnKey = true;
    bool StopOnMouseMove = true;
    bool StopOnMouseClick = true;
    std::string Script;

    friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

inline constexpr const char* kSettingsSection = "Morravix";

// Reads the seven settings, in their order, each with its default.
SaverSettings ReadSettings(const std::string& settingsFile);
// Writes them, in the same order, a write each; a refused write raises
// "%s に書き込めません" and the keys after it are not written. On Linux the file's folder
// is made when missing.
void WriteSettings(const std::string& settingsFile, const SaverSettings& settings);

// Where the program keeps its settings, given the executable's full path.
// Windows: the executable's path with the extension ".ini".
// Linux: that file when it exists; otherwise $XDG_CONFIG_HOME/morravix/morravix.ini
// (~/.config when the variable is unset), for reading and writing alike.
std::string SettingsFilePath(const std::string& executablePath);

} // namespace morravix
