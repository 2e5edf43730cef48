// Loading a script: the file and its frame strip, what loading leaves in the saver window,
// and where the frames come from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/ScriptNotes.h"
#include "runtime/ImageList.h"
#include "runtime/Table.h"

namespace morravix {

struct ScriptStep {
    std::int32_t Pattern = 0;  // frame index, 0..PatternCount-1
    std::int32_t Duration = 0; // milliseconds, at least 1
};

inline constexpr std::int32_t kMaxPatterns = 100;
inline constexpr std::int32_t kMaxScriptSteps = 500;
// A script file is read up to this size, far above any real one (a wrong file picked).
inline constexpr std::uint64_t kMaxScriptFileSize = std::uint64_t{16} << 20;

struct ScriptData {
    ImageList ImageList1;
    FixedTable<ScriptStep, kMaxScriptSteps> Script;
    std::int32_t PatternCount = 0;
    std::int32_t ScriptCount = 0;
};

// What a frame source found for a frame line.
enum class FrameFile {
    Read,     // the file's bytes are in the buffer
    ReadConverted, // the same, from the file named by the line in its other encoding
    Missing,  // no file (or a folder) there: the frame section ends
    TooLarge, // a file of more than the bytes allowed, not read: the budget ends the section
    Stop,     // the caller wants loading to end now: nothing more is read
};

// Finds the file that frame line `line` names and, when it holds at most `maxBytes`, reads
// its bytes into `bytes` (whose storage serves every frame). Raises the frame's errors
// ("ﾌｧｲﾙ %s は開けません").
using FrameSource =
    std::function<FrameFile(const std::string& line, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes)>;

// The file a name from a script names: as written, or else in its other encoding
// (otherEncodingOf), as a script folder from Japanese Windows holds its names whether they
// kept their Shift-JIS bytes or were converted to UTF-8 when copied.
struct FoundFile {
    std::string path;
    bool converted = false; // found in the other encoding
};

// The script file that the Script setting `scriptPath` names; nothing when there is none.
std::optional<FoundFile> findScriptFile(const std::string& scriptPath);

// The saver's frame source: files named relative to `folder` (a directory part, with its
// trailing separator, or empty), found as Windows finds them, each in either encoding. `stop`, when given, is asked
// before each frame; true ends the loading there.
FrameSource frameFilesIn(std::string folder, std::function<bool()> stop = {});

// Loads a script from its text (the bytes of a script file) into `data`, its frames from
// `frames`: resets `data`, then reads the text. Errors are raised; what was loaded before
// an error stays in `data`. `notes`, when given, gets where and why each section ended.
void LoadScript(std::string_view text, const FrameSource& frames, ScriptData& data,
                std::vector<ScriptNote>* notes = nullptr);

// Loads the script at `scriptPath`, exactly as the saver does: resets `data`, then reads the
// file when findScriptFile finds one (at most kMaxScriptFileSize bytes of it), its frames
// from the script's folder. `stop` as for
// frameFilesIn: a caller that must end soon (a signal) passes it.
void LoadScript(const std::string& scriptPath, ScriptData& data, std::vector<ScriptNote>* notes = nullptr,
                const std::function<bool()>& stop = {});

} // namespace morravix
