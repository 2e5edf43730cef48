// morravix-check: looks at the saver's inputs as the saver itself reads them.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "runtime/Paths.h"
#include "tools/check/Commands.h"

namespace morravix {

std::string toolFolder() {
    return extractFilePath(executablePath());
}

void printUsage(ToolTextRef usage, std::FILE* to) {
    std::fputs(std::string(toolTexts().*usage).c_str(), to);
}

} // namespace morravix

int main(int argc, char** argv) {
#ifdef _WIN32
    // Libraries the system loads by name come from System32, never from the tool's folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        morravix::printUsage(&morravix::ToolTexts::checkUsage, stderr);
        return morravix::kUsageExit;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    try {
        if (args.front() == "settings") return morravix::runSettingsCommand(rest);
        if (args.front() == "script") return morravix::runScriptCommand(rest);
    } catch (const std::exception& error) {
        // The program's own errors, and anything else the library raises (memory).
        std::fprintf(stderr, "morravix-check: %s\n", error.what());
        return 1;
    }
    if (args.front() == "--help" || args.front() == "-h") {
        morravix::printUsage(&morravix::ToolTexts::checkUsage, stdout);
        return 0;
    }
    morravix::printUsage(&morravix::ToolTexts::checkUsage, stderr);
    return morravix::kUsageExit;
}
