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
#include "runtime/Paths.h"
#include "runtime/Texts.h"
#include "tools/Folders.h"
#include "tools/ToolTexts.h"
#include "tools/check/Commands.h"
#include "tools/check/Json.h"

namespace morravix {

namespace {

struct ScriptReport {
    ScriptData data;
    std::optional<Message> pathNote; // why nothing was read
    std::vector<ScriptNote> notes;
    std::optional<Error> error;
};

// One line of the report in the user's language.
void printLine(Text text, const std::vector<std::string>& args) {
    std::printf("%s\n", Message(text, args).text().c_str());
}

std::string number(std::int32_t value) { return std::to_string(value); }

void printText(const std::string& file, const ScriptReport& report) {
    const ScriptData& data = report.data;
    printLine(&ToolTexts::reportFile, {pathForDisplay(file)});
    if (data.PatternCount == 0) {
        printLine(&ToolTexts::reportNoFrames, {});
    } else {
        printLine(&ToolTexts::reportFrames,
                  {number(data.PatternCount), number(data.ImageList1.width()), number(data.ImageList1.height())});
    }
    printLine(&ToolTexts::reportSteps, {number(data.ScriptCount)});
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        printLine(&ToolTexts::reportStep, {number(i), number(data.Script[i].Pattern), number(data.Script[i].Duration)});
    }
    if (report.pathNote) printLine(&ToolTexts::reportNote, {report.pathNote->text()});
    for (const ScriptNote& note : report.notes) {
        if (note.line > 0) {
            printLine(&ToolTexts::reportNoteAtLine, {number(note.line), note.text.text()});
        } else {
            printLine(&ToolTexts::reportNoteAtEnd, {note.text.text()});
        }
    }
    if (report.error) printLine(&ToolTexts::reportError, {report.error->message()});
}

// The same whatever the user's language, for scripts that compare it: the errors in
// Japanese, the notes in English, as they have always been.
void printJson(const ScriptReport& report) {
    const ScriptData& data = report.data;
    JsonWriter json;
    json.beginObject()
        .key("PatternCount").value(data.PatternCount)
        .key("Width").value(data.ImageList1.width())
        .key("Height").value(data.ImageList1.height())
        .key("ScriptCount").value(data.ScriptCount)
        .key("Steps").beginArray();
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        json.beginArray().value(data.Script[i].Pattern).value(data.Script[i].Duration).endArray();
    }
    json.endArray().key("Error");
    if (report.error) {
        json.value(report.error->message(Language::Japanese));
    } else {
        json.null();
    }
    json.key("Notes").beginArray();
    if (report.pathNote) json.beginObject().key("line").value(0).key("text").value(report.pathNote->text(Language::English)).endObject();
    for (const ScriptNote& note : report.notes) {
        json.beginObject().key("line").value(note.line).key("text").value(note.text.text(Language::English)).endObject();
    }
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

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

    ScriptReport report;
    report.pathNote = scriptPathNote(*file);
    try {
        LoadScript(*file, report.data, &report.notes);
    } catch (const Error& error) {
        report.error = error;
    }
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
