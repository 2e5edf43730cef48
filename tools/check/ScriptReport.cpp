/*
 * Loads a script once into a ScriptReport and prints that report as text or as JSON. checkScript
 * fills the report, and the two printers only read it, so both forms show the same load. A loading
 * error is kept beside the data and notes gathered before it.
 */
#include "tools/check/ScriptReport.h"

#include <cstdio>

#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "tools/ToolTexts.h"
#include "tools/check/Json.h"

namespace morravix {

namespace {

// One line of the report in the user's language.
void printLine(Text text, const std::vector<std::string>& args) {
    std::printf("%s\n", Message(text, args).text().c_str());
}

// Message takes its arguments as strings, those for %d too.
std::string number(std::int32_t value) { return std::to_string(value); }

// Where a conversion of its name found the script, the author is told so; else why the
// saver reads nothing at the path, if it reads nothing.
std::optional<Message> pathNote(const std::string& file) {
    // A converted name is reported first, since the script was then found, though under another
    // path than the one given.
    if (const std::optional<FoundFile> found = findScriptFile(file); found && found->converted) {
        return Message(&ToolTexts::noteScriptFoundConverted, {pathForDisplay(found->path)});
    }
    return scriptPathNote(file);
}

} // namespace

void printText(const std::string& file, const ScriptReport& report) {
    const ScriptData& data = report.data;
    printLine(&ToolTexts::reportFile, {pathForDisplay(file)});
    // Without frames there is no size worth printing, so this case has a text of its own.
    if (data.PatternCount == 0) {
        printLine(&ToolTexts::reportNoFrames, {});
    } else {
        printLine(&ToolTexts::reportFrames,
                  {number(data.PatternCount), number(data.ImageList1.width()), number(data.ImageList1.height())});
    }
    printLine(&ToolTexts::reportSteps, {number(data.ScriptCount)});
    // Steps are stored from index 1 to ScriptCount inclusive; the frame numbers in them are
    // printed as stored.
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        printLine(&ToolTexts::reportStep, {number(i), number(data.Script[i].Pattern), number(data.Script[i].Duration)});
    }
    if (report.pathNote) printLine(&ToolTexts::reportNote, {report.pathNote->text()});
    for (const ScriptNote& note : report.notes) {
        // A note without a positive line number is printed as one on the end of the file.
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
    // The key names and their order are part of the output that scripts compare.
    json.beginObject()
        .key("PatternCount").value(data.PatternCount)
        .key("Width").value(data.ImageList1.width())
        .key("Height").value(data.ImageList1.height())
        .key("ScriptCount").value(data.ScriptCount)
        .key("Steps").beginArray();
    for (std::int32_t i = 1; i <= data.ScriptCount; ++i) {
        // Each step is a pair, frame then duration: frame 0 for 99 ms comes out as [0,99].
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

ScriptReport checkScript(const std::string& file) {
    ScriptReport report;
    report.pathNote = pathNote(file);
    try {
        // LoadScript fills the report's own data and notes, so what it stored before throwing is
        // still there to print. Only Error is caught; other exceptions, such as one for lack of
        // memory, go on to main.
        LoadScript(file, report.data, &report.notes);
    } catch (const Error& error) {
        report.error = error;
    }
    return report;
}

} // namespace morravix
