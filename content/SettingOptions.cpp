/*
 * Matches the command line against kSettingOptions, once to apply it and once to report what does
 * not fit. Both walks start at argument 1, try the table's entries until a name matches, and hand
 * the next argument to the apply() overload for that entry's type. The reporting walk applies into
 * a scratch SaverSettings, so both judge a value by the same code. They must also step over
 * arguments alike, or the reports would stop matching what is ignored.
 */
#include "content/SettingOptions.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "runtime/CommandLine.h"
#include "runtime/IntegerText.h"

namespace morravix {

namespace {

// Each applies a value that fits and answers whether it did.
bool apply(const NumberOption& option, const std::string& value, SaverSettings& settings) {
    const std::optional<std::int32_t> number = parseInteger(value);
    // A number out of range still fits: "-speed 500" stores 200 and "-count 0" stores 1, with no
    // problem reported.
    if (number) settings.*option.member = std::clamp(*number, option.minimum, option.maximum);
    return number.has_value();
}

bool apply(const ChoiceOption& option, const std::string& value, SaverSettings& settings) {
    for (std::size_t index = 0; index < option.words.size(); ++index) {
        if (sameLetters(value, option.words[index])) {
            // The index is the stored value, so the order of words matters: "-mode b" stores 1.
            settings.*option.member = static_cast<std::int32_t>(index);
            return true;
        }
    }
    return false;
}

bool apply(const PathOption& option, const std::string& value, SaverSettings& settings) {
    settings.*option.member = value;
    return true;
}

// Why `value` does not fit `option`.
Message misfit(const NumberOption& option, const std::string& value) {
    return {&Texts::optionWantsNumber, {option.name, value}};
}
Message misfit(const ChoiceOption& option, const std::string& value) {
    return {&Texts::optionWantsWord, {option.name, std::string(option.words[0]), std::string(option.words[1]), value}};
}
// check() is instantiated for each option type, so this overload has to exist even though apply()
// takes any path.
Message misfit(const PathOption& option, const std::string&) {
    return {&Texts::optionNeedsValue, {option.name}};
}

// xscreensaver's hacks take "--name" for "-name".
std::string_view singleHyphen(std::string_view argument) {
    // Only one hyphen goes: "--speed" becomes "-speed", but "---speed" becomes "--speed" and
    // matches nothing.
    return argument.starts_with("--") ? argument.substr(1) : argument;
}

} // namespace

std::vector<Message> SettingOptionProblems(const std::vector<std::string>& arguments) {
    std::vector<Message> problems;
    SaverSettings scratch;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view name = singleHyphen(arguments[i]);
        const auto check = [&](const auto& option) {
            if (name != option.name) return false;
            if (i + 1 == arguments.size()) {
                problems.emplace_back(&Texts::optionNeedsValue, std::vector<std::string>{arguments[i]});
            } else if (!apply(option, arguments[i + 1], scratch)) {
                problems.push_back(misfit(option, arguments[i + 1]));
            }
            // The value is skipped even when refused, so "-speed fast" gives one problem, not a
            // second for "fast" as a stray word.
            ++i;
            return true;
        };
        // The fold stops at the first match. It is false only when no entry matched, and then i
        // has not moved and still points at the unknown argument.
        if (!std::apply([&](const auto&... option) { return (check(option) || ...); }, kSettingOptions)) {
            problems.emplace_back(&Texts::unknownArgument, std::vector<std::string>{arguments[i]});
        }
    }
    return problems;
}

void ApplySettingOptions(const std::vector<std::string>& arguments, SaverSettings& settings) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view name = singleHyphen(arguments[i]);
        // An option takes the next argument as its value; one at the very end has none.
        const auto take = [&](const auto& option) {
            if (name != option.name) return false;
            if (i + 1 < arguments.size()) apply(option, arguments[i + 1], settings);
            // Whatever follows is used up as the value: in "-speed -mode b", "-mode" is refused as
            // a number and "b" is then passed over.
            ++i;
            return true;
        };
        std::apply([&](const auto&... option) { (take(option) || ...); }, kSettingOptions);
    }
}

} // namespace morravix
