// The profile format on arbitrary bytes: lookups never fail, and a key written into any
// file reads back as written.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ini = morravix::ini;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"Speed", "MorravixCnt", "Script"}) (void)ini::findValue(bytes, "Morravix", key);

    const std::string written = ini::withValue(bytes, "Morravix", "Speed", "123", "\r\n");
    const auto value = ini::findValue(written, "Morravix", "Speed");
    if (!value || *value != "123") std::abort();
    // Writing the same value again changes nothing.
    if (ini::withValue(written, "Morravix", "Speed", "123", "\r\n") != written) std::abort();
    return 0;
}
