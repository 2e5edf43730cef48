// What the saver makes of a script file, as morravix-check script reports it: loaded as
// the saver loads it, with where and why each of its sections ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/ScriptLoader.h"
#include "runtime/Errors.h"
#include "runtime/Texts.h"

namespace morravix {

struct ScriptReport {
    ScriptData data;
    std::optional<Message> pathNote; // why nothing was read, or where the script was found
    std::vector<ScriptNote> notes;
    std::optional<Error> error;
};

// Loads the script at `file` as the saver does; an error of the loading ends in the report.
ScriptReport checkScript(const std::string& file);

// The report in the user's language, line by line, on standard output.
void printText(const std::string& file, const ScriptReport& report);
// The report as one JSON line on standard output, the same in every language.
void printJson(const ScriptReport& report);

} // namespace morravix
