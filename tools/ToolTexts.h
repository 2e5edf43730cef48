// The texts of the tools for script authors (UTF-8), one table per language, in the
// user's language as the program's own texts are (runtime/TextTable.h). As there, a table
// that leaves a text out does not build, so a new text always comes in both languages.
#pragma once

#include <string_view>

#include "runtime/TextTable.h"

namespace morravix {

// Placeholders as fillPlaceholders() fills them.
struct ToolTexts {
    // Both tools.
    std::string_view cannotMakeFolder;          // %s the folder, %s the system's reason
    std::string_view folderOfAnotherUser;       // %s the folder
    std::string_view imageHasNoPixels;          // %s the path
    std::string_view desktopImageError;         // %s the path, %s the image's error

    // morravix-check.
    std::string_view checkUsage;
    std::string_view checkSettingsUsage;
    std::string_view checkScriptUsage;
    std::string_view reportFile;            // %s the path
    std::string_view reportMissingFile;     // %s the path
    std::string_view reportFrames;          // %d frames of %d x %d
    std::string_view reportNoFrames;
    std::string_view reportSteps;           // %d
    std::string_view reportStep;            // %d the step, %d the frame, %d the ms
    std::string_view reportNoteAtLine;      // %d the line, %s the note
    std::string_view reportNoteAtEnd;       // %s the note
    std::string_view reportError;           // %s the message
    std::string_view reportNote;            // %s a note on the script's path
    std::string_view noteScriptFoundConverted; // %s the path found
    std::string_view noteScriptCut;         // %d the Script value's length in bytes

    // morravix-render.
    std::string_view renderUsage;
    std::string_view renderWrote;           // %s the path written
    std::string_view optionNeedsValue;      // %s the option
    std::string_view badSize;               // %s the value
    std::string_view badTicks;              // %s the value
    std::string_view badSeed;               // %s the value
    std::string_view unknownOption;         // %s the option
    std::string_view desktopRequired;
    std::string_view noFileAt;              // %s the option, %s the path
    std::string_view badEvery;              // %s the option, %s the value
    std::string_view animateWithoutWebp;
    std::string_view animateNeedsWebpOut;
    std::string_view animateNeedsTicks;
    std::string_view webpNeedsAnimate;      // %s the out path
    std::string_view everyWithoutFrames;
    std::string_view traceOrDigest;
    std::string_view webpTooLarge;          // %s %s the largest side twice, %s %s the size
    std::string_view webpBadDelay;          // %s the longest delay, %s the delay
    std::string_view webpWrongLibrary;
    std::string_view webpNoMemory;
    std::string_view webpTooLong;           // %s the longest run in ms
    std::string_view webpEncoder;           // %s the encoder's reason
};

extern const ToolTexts kJapaneseToolTexts;
extern const ToolTexts kEnglishToolTexts;

template <>
const TextTables<ToolTexts>& textTables<ToolTexts>();

// The table of the user's language.
const ToolTexts& toolTexts();

// One text of the tools' tables.
using ToolTextRef = std::string_view ToolTexts::*;

} // namespace morravix
