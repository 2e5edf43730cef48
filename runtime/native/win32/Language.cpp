// The user's language on Windows: the language of the user interface.
#include <windows.h>

#include "runtime/TextTable.h"

namespace morravix::native {

bool systemLanguageIsJapanese() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

} // namespace morravix::native
