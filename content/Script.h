// The script file and its frame strip: what loading a script leaves in the saver window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ImageList.h"
#include "runtime/Table.h"
#include "runtime/Texts.h"

namespace morravix {

struct ScriptStep {
    std::int32_t Pattern = 0;  // frame index, 0..PatternCount-1
    std::int32_t Duration = 0; // milliseconds, at least 1
};

inline constexpr std::int32_t kMaxPatterns = 100;
inline constexpr std::int32_t kMaxScriptSteps = 500;
// Pixels the frame strip keeps: 100 frames of 1024 x 1024.
inline constexpr std::int64_t kMaxStripPixels = std::int64_t{100} << 20;

struct ScriptData {
    ImageList ImageList1;
    FixedTable<ScriptStep, kMaxScriptSteps> Script;
    std::int32_t PatternCount = 0;
    std::int32_t ScriptCount = 0;
};

// Where a section ended and why, for authors (morravix-check); the saver passes nothing.
struct ScriptNote {
    std::int32_t line = 0; // 1-based line of the script file; 0 when at the end of the file
    Message text;
};

// What a frame source found for a frame line.
enum class FrameFile {
    Read,     // the file's bytes are in the buffer
    Missing,  // no file (or a folder) there: the frame section ends
    TooLarge, // a file of more than the bytes allowed, not read: the budget ends the section
    Stop,     // the caller wants loading to end now: nothing more is read
};

// Finds the file that frame line `line` names and, when it holds at most `maxBytes`, reads
// its bytes into `bytes` (whose storage serves every frame). Raises the frame's errors
// ("ﾌｧｲﾙ %s は開けません").
using FrameSource =
    std::function<FrameFile(const std::string& line, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes)>;

// The saver's frame source: files named relative to `folder` (a directory part, with its
// trailing separator, or empty), found as Windows finds them. `stop`, when given, is asked
// before each frame; true ends the loading there.
FrameSource frameFilesIn(std::string folder, std::function<bool()> stop = {});

// Loads a script from its text (the bytes of a script file) into `data`, its frames from
// `frames`: resets `data`, then reads the text. Errors are raised; what was loaded before
// an error stays in `data`. `notes`, when given, gets where and why each section ended.
void LoadScript(std::string_view text, const FrameSource& frames, ScriptData& data,
                std::vector<ScriptNote>* notes = nullptr);

// Loads the script at `scriptPath`, exactly as the saver does: resets `data`, then reads the
// file when one exists there, its frames from the script's folder. `stop` as for
// frameFilesIn: a caller that must end soon (a signal) passes it.
void LoadScript(const std::string& scriptPath, ScriptData& data, std::vector<ScriptNote>* notes = nullptr,
                const std::function<bool()>& stop = {});

} // namespace morravix
