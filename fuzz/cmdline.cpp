// The command-line split on arbitrary bytes: quotes never reach an argument, and an
// argument never holds a separator unless a quoted stretch brought it in.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto arguments = morravix::splitCommandLine(line);
    const bool quoted = line.find('"') != std::string_view::npos;
    for (const auto& argument : arguments) {
        if (argument.find('"') != std::string::npos) std::abort();
        if (argument.find('\0') != std::string::npos) std::abort();
        if (!quoted && argument.empty()) std::abort();
        for (char c : argument) {
            const auto byte = static_cast<unsigned char>(c);
            if (!quoted && byte >= 1 && byte <= 32) std::abort();
        }
    }
    if (arguments.size() > size) std::abort();
    return 0;
}
