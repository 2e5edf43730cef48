// morravix-check script: what the saver makes of a script file, and where and why each
// of its sections ended.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/ScriptLoader.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"
#include "tools/Folders.h"
#include "tools/ToolTexts.h"
#include "tools/check/Commands.h"
#include "tools/check/ScriptReport.h"

namespace morravix {

namespace {

// Frame n as DIR/frame-NNN.png, its transparent pixels transparent.
void writeFrames(const std::string& folder, const ScriptData& data) {
    makeFolders(folder);
    for (std::int32_t i = 0; i < data.ImageList1.count(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%03d.png", static_cast<int>(i));
        savePng((std::filesystem::path(folder) / name).string(), data.ImageList1.imageWithMask(i));
    }
}

} // namespace

int runScriptCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::optional<std::string> framesFolder;
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "--frames" && i + 1 < args.size() && !framesFolder) {
            framesFolder = args[++i];
        } else if (arg.empty() || arg.front() == '-' || file) {
            printUsage(&ToolTexts::checkScriptUsage, stderr);
            return kUsageExit;
        } else {
            file = arg;
        }
    }
    if (!file) {
        printUsage(&ToolTexts::checkScriptUsage, stderr);
        return kUsageExit;
    }

    const ScriptReport report = checkScript(*file);
    if (json) {
        printJson(report);
    } else {
        printText(*file, report);
    }
    std::fflush(stdout);
    // Also after an error: the frames loaded before it are what the saver shows.
    if (framesFolder) writeFrames(*framesFolder, report.data);
    // Every note says the saver makes less of the file than it seems to mean.
    const bool asItReads = !report.error && !report.pathNote && report.notes.empty();
    return asItReads ? 0 : kNotAsItReadsExit;
}

} // namespace morravix
