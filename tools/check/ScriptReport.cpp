#include "tools/check/ScriptReport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "tools/check/Json.h"

namespace morravix {

namespace {

// One line of the report in the user's language.
void printLine(TextRef text, const std::vector<std::string>& args) {
    std::printf("%s\n", Message(text, args).text().c_str());
}

std::string number(std::int32_t value) { return std::to_string(value); }

// The saver loads nothing, and says nothing, when no regular file is at the path; the
// author is told why, and where a conversion of its name found the script.
std::optional<Message> pathNote(const std::string& file) {
    if (const std::optional<FoundFile> found = findScriptFile(file)) {
        if (!found->converted) return std::nullopt;
        return Message(&Texts::noteScriptFoundConverted, {pathForDisplay(found->path)});
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    const std::string shown = pathForDisplay(file);
    if (!std::filesystem::exists(status)) return Message(&Texts::noteNoFile, {shown});
    if (std::filesystem::is_directory(status)) return Message(&Texts::noteIsFolder, {shown});
    return Message(&Texts::noteNotRegularFile, {shown});
}

} // namespace

void printText(const std::string& file, const ScriptReport& report) {
    const ScriptData& data = report.data;
    printLine(&Texts::reportFile, {pathForDisplay(file)});
    printLine(&Texts::reportFrames,
              {number(data.PatternCount), number(data.ImageList1.width()), number(data.ImageList1.height())});
    printLine(&Texts::reportSteps, {number(data.ScriptCount)});
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        printLine(&Texts::reportStep, {number(i), number(data.Script[i].Pattern), number(data.Script[i].Duration)});
    }
    if (report.pathNote) printLine(&Texts::reportNote, {report.pathNote->text()});
    for (const ScriptNote& note : report.notes) {
        if (note.line > 0) {
            printLine(&Texts::reportNoteAtLine, {number(note.line), note.text.text()});
        } else {
            printLine(&Texts::reportNoteAtEnd, {note.text.text()});
        }
    }
    if (report.error) printLine(&Texts::reportError, {report.error->message()});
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
        json.value(report.error->message(kJapaneseTexts));
    } else {
        json.null();
    }
    json.key("Notes").beginArray();
    if (report.pathNote) json.beginObject().key("line").value(0).key("text").value(report.pathNote->text(kEnglishTexts)).endObject();
    for (const ScriptNote& note : report.notes) {
        json.beginObject().key("line").value(note.line).key("text").value(note.text.text(kEnglishTexts)).endObject();
    }
    json.endArray().endObject();
    std::printf("%s\n", json.text().c_str());
}

ScriptReport checkScript(const std::string& file) {
    ScriptReport report;
    report.pathNote = pathNote(file);
    try {
        LoadScript(file, report.data, &report.notes);
    } catch (const Error& error) {
        report.error = error;
    }
    return report;
}

} // namespace morravix
