// The integer text rule on arbitrary bytes: a value it gives reads back from its decimal
// form, and the fallback comes back for everything it refuses.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/IntegerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = morravix::parseInteger(text);
    if (value) {
        if (morravix::parseInteger(std::to_string(*value)) != value) std::abort();
    } else if (morravix::integerOr(text, 12345) != 12345) {
        std::abort();
    }
    return 0;
}
