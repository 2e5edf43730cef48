#include "content/SettingOptions.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "runtime/IntegerText.h"

namespace morravix {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

void apply(const NumberOption& option, const std::string& value, SaverSettings& settings) {
    if (const std::optional<std::int32_t> number = parseInteger(value)) {
        settings.*option.member = std::clamp(*number, option.minimum, option.maximum);
    }
}

void apply(const ChoiceOption& option, const std::string& value, SaverSettings& settings) {
    for (std::size_t index = 0; index < option.words.size(); ++index) {
        if (sameLetters(value, option.words[index])) settings.*option.member = static_cast<std::int32_t>(index);
    }
}

void apply(const PathOption& option, const std::string& value, SaverSettings& settings) {
    settings.*option.member = value;
}

// xscreensaver's hacks take "--name" for "-name".
std::string_view singleHyphen(std::string_view argument) {
    return argument.starts_with("--") ? argument.substr(1) : argument;
}

} // namespace

void ApplySettingOptions(const std::vector<std::string>& arguments, SaverSettings& settings) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view name = singleHyphen(arguments[i]);
        // An option takes the next argument as its value; one at the very end has none.
        const auto take = [&](const auto& option) {
            if (name != option.name) return false;
            if (i + 1 < arguments.size()) apply(option, arguments[i + 1], settings);
            ++i;
            return true;
        };
        std::apply([&](const auto&... option) { (take(option) || ...); }, kSettingOptions);
    }
}

} // namespace morravix
