// Step lines and what the loader makes of each, placed in one script between two valid
// steps, with three frames loaded. Used by the loader's tests and by the tool's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morravix::testing {

struct StepLineCase {
    std::string line;
    bool valid;
    std::int32_t pattern;  // when valid
    std::int32_t duration; // when valid
    std::string note;      // when not valid: why the section ended there
};

// The line under test is line 8.
inline constexpr std::int32_t kStepLineNumber = 8;

inline std::string stepLineScript(const std::string& line) {
    return "[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\nwalk3.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n" + line +
           "\r\n1-100\r\n[/ScriptDef]\r\n";
}

inline std::vector<StepLineCase> stepLineCases() {
    return {
        {"2-150", true, 2, 150, ""},
        {"2- 150", true, 2, 150, ""},
        {"2 -150", true, 0, 150, ""},
        {"-150", true, 0, 150, ""},
        // A note shows trailing blanks and control characters.
        {"2-150 ", false, 0, 0, "duration is not a positive number: 2-150<blank>"},
        {"2-150 \t", false, 0, 0, "duration is not a positive number: 2-150 \\t"},
        {std::string("2-1\0" "50", 6), false, 0, 0, "duration is not a positive number: 2-1\\050"},
        {"2-150ms", false, 0, 0, "duration is not a positive number: 2-150ms"},
        {"3-150", false, 0, 0, "step 3-150 names frame 3, but only 3 frames are loaded"},
        {"2-0", false, 0, 0, "duration is not a positive number: 2-0"},
        {"2-0x96", false, 0, 0, "duration is not a positive number: 2-0x96"},
        {"2-$96", true, 2, 150, ""},
        {"2-00000000150", true, 2, 15, ""},
        {"$FFFFFFFF-150", false, 0, 0, "step $FFFFFFFF-150 names frame -1, but frames are numbered from 0"},
        {"2.150", false, 0, 0, "step line has no \"-\": 2.150"},
        // Beyond the table: the smallest and largest durations, a negative one, a second
        // "-" that falls into the duration text, and a sign before the frame number.
        {"1-1", true, 1, 1, ""},
        {"1-2147483647", true, 1, 2147483647, ""},
        {"1--5", false, 0, 0, "duration is not a positive number: 1--5"},
        {"1-2-3", false, 0, 0, "duration is not a positive number: 1-2-3"},
        {"+2-$A", true, 2, 10, ""},
        // A long line is shown up to its 200th character.
        {"1-" + std::string(300, '9'), false, 0, 0, "duration is not a positive number: 1-" + std::string(198, '9') + "…"},
    };
}

} // namespace morravix::testing
