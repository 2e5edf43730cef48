// The profile format on arbitrary bytes: lookups never fail, and a key written into any
// file reads back as written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/SaverSettings.h"
#include "runtime/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ini = morravix::ini;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    morravix::forEachSetting([&](const auto& setting) { (void)ini::findValue(bytes, morravix::kSettingsSection, setting.key); });

    const char* key = std::get<0>(morravix::kSettingsTable).key;
    const std::string written = ini::withValue(bytes, morravix::kSettingsSection, key, "123", "\r\n");
    const auto value = ini::findValue(written, morravix::kSettingsSection, key);
    if (!value || *value != "123") std::abort();
    // Writing the same value again changes nothing.
    if (ini::withValue(written, morravix::kSettingsSection, key, "123", "\r\n") != written) std::abort();
    return 0;
}
