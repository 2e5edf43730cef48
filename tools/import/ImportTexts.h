// The texts of morravix-import, one table per language, in the user's language as the
// program's own texts are (runtime/TextTable.h). A table that leaves a text out does not
// build with GCC's warnings, so every text comes in both languages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/TextTable.h"

namespace morravix {

// Placeholders as in the program's tables: "%s" for a text, "%d" for a number.
struct ImportTexts {
    std::string_view usage;
    std::string_view optionNeedsValue;     // %s the option
    std::string_view unknownOption;        // %s the option
    std::string_view badGrid;              // %s the value
    std::string_view badFrameMs;           // %s the value
    std::string_view badScale;             // %s the value
    std::string_view badName;              // %s the value
    std::string_view gridNeedsPng;

    // The source.
    std::string_view cannotRead;           // %s the path, %s the system's reason
    std::string_view sourceTooLarge;       // %s the path, %d the most bytes
    std::string_view unknownFormat;        // %s the path
    std::string_view formatNotInThisBuild; // %s the path, %s the format
    std::string_view badGif;               // %s the path, %s the decoder's reason
    std::string_view badWebp;              // %s the path
    std::string_view badPng;               // %s the path, %s the decoder's reason
    std::string_view noFrames;             // %s the path
    std::string_view canvasTooLarge;       // %d x %d the frames as written, %d the most pixels
    std::string_view tooManySourceFrames;  // %d x %d the frames' size, %d the most
    std::string_view gridDoesNotDivide;    // %d x %d the sheet, %d x %d the grid
    std::string_view noKeyColour;          // %d the frame

    // The output.
    std::string_view folderExists;         // %s the folder
    std::string_view cannotWriteFile;      // %s the path, %s the system's reason
    std::string_view cannotMoveFolder;     // %s the folder, %s the system's reason

    // What the tool did, before the check's report.
    std::string_view noteSampled;          // %d the source's frames, %d the frames kept
    std::string_view noteBorder;
    std::string_view noteEmptyCells;       // %d the cells left out
    std::string_view wrote;                // %s the script's path
};

extern const ImportTexts kJapaneseImportTexts;
extern const ImportTexts kEnglishImportTexts;

template <>
const TextTables<ImportTexts>& textTables<ImportTexts>();

// The table of the user's language.
const ImportTexts& importTexts();

// A text of the tables with what fills its placeholders, in the user's language.
using ImportTextRef = std::string_view ImportTexts::*;
std::string importText(ImportTextRef text, const std::vector<std::string>& args = {});

// A failure of the import, worded for the user.
class ImportError {
public:
    ImportError(ImportTextRef text, std::vector<std::string> args = {}) : text_(importText(text, args)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace morravix
