// The user's language on Linux: the locale variable that decides messages.
#include <cstdlib>
#include <string_view>

#include "runtime/TextTable.h"

namespace morravix::native {

bool systemLanguageIsJapanese() {
    // The first one set wins, as for every program's messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        return std::string_view(value).starts_with("ja");
    }
    return false;
}

} // namespace morravix::native
