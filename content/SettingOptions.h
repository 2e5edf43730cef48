// Settings on the command line, as xscreensaver passes them to its hacks: "-speed MS",
// "-count N", "-mode a|b", "-script PATH" (or with two hyphens). Each one given replaces the
// settings file's value for that run only; the file is never written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "content/SaverSettings.h"
#include "runtime/Texts.h"

namespace morravix {

// A number, held to the range the settings dialog offers.
struct NumberOption {
    const char* name;
    std::int32_t SaverSettings::*member;
    std::int32_t minimum;
    std::int32_t maximum;
};

// One of the words; the setting takes the word's index.
struct ChoiceOption {
    const char* name;
    std::int32_t SaverSettings::*member;
    std::array<const char*, 2> words;
};

// A path, taken as given.
struct PathOption {
    const char* name;
    std::string SaverSettings::*member;
};

inline constexpr std::tuple kSettingOptions{
    NumberOption{"-speed", &SaverSettings::Speed, 5, 200},
    NumberOption{"-count", &SaverSettings::MorravixCnt, 1, 50},
    ChoiceOption{"-mode", &SaverSettings::DspMode, {"a", "b"}},
    PathOption{"-script", &SaverSettings::scriptPath},
};

// Applies every option of `arguments` (argument 0, the program, is skipped) to `settings`,
// later ones over earlier ones. An option takes the next argument as its value, whatever it
// is; a value that does not fit (no number, no such word, none at all) leaves the setting as
// it was, and an unknown option or a stray word is passed over.
void ApplySettingOptions(const std::vector<std::string>& arguments, SaverSettings& settings);

// What ApplySettingOptions would pass over in `arguments` (argument 0 skipped): an unknown
// option or a stray word, an option at the very end, a value that does not fit. Empty
// when every argument is an option with its value.
std::vector<Message> SettingOptionProblems(const std::vector<std::string>& arguments);

} // namespace morravix
