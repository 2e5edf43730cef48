// morravix-check settings: the seven settings as the saver reads them from a file.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/SaverSettings.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "tools/ToolTexts.h"
#include "tools/check/Commands.h"
#include "tools/check/Json.h"

namespace morravix {

namespace {

#ifdef _WIN32
constexpr const char* kSaverFileName = "morravix.scr";
#else
constexpr const char* kSaverFileName = "morravix";
#endif

// Each value as the text form prints it.
std::string shown(std::int32_t number) {
    return std::to_string(number);
}
std::string shown(bool flag) {
    return flag ? "true" : "false";
}
std::string shown(const std::string& path) {
    return pathForDisplay(path);
}

// Each value as JSON: the numbers and flags as they are, the path for display.
template <class Value>
const Value& forJson(const Value& value) {
    return value;
}
std::string forJson(const std::string& path) {
    return pathForDisplay(path);
}

// What the saver reads otherwise than the file holds: a Script value it cuts.
std::vector<Message> settingsNotes(const std::string& file) {
    std::vector<Message> notes;
    if (!fileExists(file)) return notes;
    const std::size_t scriptLength = IniFile(file).storedLength(kSettingsSection, "Script");
    if (scriptLength > IniFile::kMaxValueLength) notes.emplace_back(&ToolTexts::noteScriptCut, std::vector{std::to_string(scriptLength)});
    return notes;
}

void printText(const std::string& file, const SaverSettings& s, const std::vector<Message>& notes) {
    const Message heading(fileExists(file) ? &ToolTexts::reportFile : &ToolTexts::reportMissingFile, {pathForDisplay(file)});
    std::printf("%s\n", heading.text().c_str());
    forEachSetting([&](const auto& setting) { std::printf("%s=%s\n", setting.key, shown(s.*setting.member).c_str()); });
    for (const Message& note : notes) std::printf("%s\n", Message(&ToolTexts::reportNote, {note.text()}).text().c_str());
}

// The notes in English whatever the user reads, as the script command's are.
void printJson(const std::string& file, const SaverSettings& s, const std::vector<Message>& notes) {
    JsonWriter json;
    json.beginObject();
    forEachSetting([&](const auto& setting) { json.key(setting.key).value(forJson(s.*setting.member)); });
    json.key("File").value(pathForDisplay(file)).key("Notes").beginArray();
    for (const Message& note : notes) json.value(note.text(Language::English));
    json.endArray().endObject();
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
            printUsage(&ToolTexts::checkSettingsUsage, stderr);
            return kUsageExit;
        } else {
            file = arg;
        }
    }
    // By default, the file a saver in this folder would use.
    const std::string path = file ? *file : SettingsFilePath(toolFolder() + kSaverFileName);
    const SaverSettings settings = ReadSettings(path);
    const std::vector<Message> notes = settingsNotes(path);
    if (json) {
        printJson(path, settings, notes);
    } else {
        printText(path, settings, notes);
    }
    return notes.empty() ? 0 : kNotAsItReadsExit;
}

} // namespace morravix
