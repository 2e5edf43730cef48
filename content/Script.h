// The script file and its frame strip: what loading a script leaves in the saver window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/ImageList.h"
#include "runtime/Table.h"

namespace morravix {

struct ScriptStep {
    std::int32_t Pattern = 0;  // frame index, 0..PatternCount-1
    std::int32_t Duration = 0; // milliseconds, at least 1
};

inline constexpr std::int32_t kMaxPatterns = 100;
inline constexpr std::int32_t kMaxScriptSteps = 500;

struct ScriptData {
    ImageList ImageList1;
    FixedTable<ScriptStep, kMaxScriptSteps> Script;
    std::int32_t PatternCount = 0;
    std::int32_t ScriptCount = 0;
};

// Where a section ended and why, for authors (morravix-check); the saver passes nothing.
struct ScriptNote {
    std::int32_t line = 0; // 1-based line of the script file; 0 when at the end of the file
    std::string text;
};

// Asked between frames: true ends the loading where it is, without an error.
using StopPredicate = std::function<bool()>;

// Loads the script at `scriptPath` into `data`, exactly as the saver does: resets it, then
// reads the file when one exists there. Errors are raised; what was loaded before an error
// or a stop stays in `data`.
void LoadScript(const std::string& scriptPath, ScriptData& data, std::vector<ScriptNote>* notes = nullptr,
                const StopPredicate& stop = {});

} // namespace morravix
