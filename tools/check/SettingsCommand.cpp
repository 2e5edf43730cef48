// morravix-check settings: the seven settings as the saver reads them from a file.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/SaverSettings.h"
#include "runtime/Paths.h"
#include "tools/check/Commands.h"
#include "tools/check/Json.h"

namespace morravix {

namespace {

#ifdef _WIN32
constexpr const char* kSaverFileName = "morravix.scr";
#else
constexpr const char* kSaverFileName = "morravix";
#endif

const char* yesNo(bool flag) {
    return flag ? "true" : "false";
}

void printText(const std::string& file, const SaverSettings& s) {
    const Message heading(fileExists(file) ? &Texts::reportFile : &Texts::reportMissingFile, {pathForDisplay(file)});
    std::printf("%s\n", heading.text().c_str());
    std::printf("Speed=%d\n", static_cast<int>(s.Speed));
    std::printf("MorravixCnt=%d\n", static_cast<int>(s.MorravixCnt));
    std::printf("DspMode=%d\n", static_cast<int>(s.DspMode));
    std::printf("StopOnKey=%s\n", yesNo(s.StopOnKey));
    std::printf("StopOnMouseMove=%s\n", yesNo(s.StopOnMouseMove));
    std::printf("StopOnMouseClick=%s\n", yesNo(s.StopOnMouseClick));
    std::printf("Script=%s\n", pathForDisplay(s.Script).c_str());
}

void printJson(const SaverSettings& s) {
    JsonWriter json;
    json.beginObject()
        .key("Speed").value(s.Speed)
        .key("MorravixCnt").value(s.MorravixCnt)
        .key("DspMode").value(s.DspMode)
        .key("StopOnKey").value(s.StopOnKey)
        .key("StopOnMouseMove").value(s.StopOnMouseMove)
        .key("StopOnMouseClick").value(s.StopOnMouseClick)
        .key("Script").value(pathForDisplay(s.Script))
        .endObject();
    std::printf("%s\n", json.text().c_str());
}

} // namespace

int runSettingsCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::optional<std::string> file;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.empty() || arg.front() == '-' || file) {
            printUsage(&Texts::checkSettingsUsage, stderr);
            return kUsageExit;
        } else {
            file = arg;
        }
    }
    // By default, the file a saver in this folder would use.
    const std::string path = file ? *file : SettingsFilePath(toolFolder() + kSaverFileName);
    const SaverSettings settings = ReadSettings(path);
    if (json) {
        printJson(settings);
    } else {
        printText(path, settings);
    }
    return 0;
}

} // namespace morravix
