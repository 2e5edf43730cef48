// The language choice every table of texts follows, and the filling of placeholders.
#include "runtime/TextTable.h"

#include <algorithm>
#include <cstdlib>

namespace morravix {

Language userLanguage() {
    if (const char* chosen = std::getenv("MORRAVIX_LANG")) {
        const std::string_view name(chosen);
        if (name == "ja") return Language::Japanese;
        if (name == "en") return Language::English;
    }
    // Reached when the variable is unset and also when it holds anything but exactly "ja" or "en":
    // "JA" leaves the choice to the system.
    return native::systemLanguageIsJapanese() ? Language::Japanese : Language::English;
}

std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out(pattern);
    std::size_t from = 0;
    for (const std::string& arg : args) {
        const std::size_t text = out.find("%s", from);
        const std::size_t number = out.find("%d", from);
        const std::size_t at = std::min(text, number);
        if (at == std::string::npos) break;
        out.replace(at, 2, arg);
        // Going on behind the inserted text keeps a "%s" inside an argument from being filled by
        // the next one: "%s" at 1 replaced by "a%s" gives 1 + 3 = 4.
        from = at + arg.size();
    }
    return out;
}

} // namespace morravix
