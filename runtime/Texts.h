// Every text of the program the user reads (UTF-8; the tools keep theirs in
// tools/ToolTexts.h), one table per language. The Japanese table holds the
// program's original texts exactly; the English one is written to fit the same controls at
// the same font. A table that leaves a text out does not build with GCC's warnings (its
// members have no defaults), so a new text always comes in both languages.
//
// The language follows the user (runtime/TextTable.h); the settings file, its keys, the
// script format and the tools' JSON do not change with it.
#pragma once

#include <string_view>

#include "runtime/TextTable.h"

namespace morravix {

// Placeholders as fillPlaceholders() fills them.
struct Texts {
    std::string_view applicationTitle;

    // Errors.
    std::string_view notAnInteger;          // %s the text
    std::string_view cannotWrite;           // %s the file's path
    std::string_view ioFileNotFound;        // I/O error 2
    std::string_view ioInvalidFileName;     // 3
    std::string_view ioTooManyOpenFiles;    // 4
    std::string_view ioAccessDenied;        // 5
    std::string_view ioReadPastEnd;         // 100
    std::string_view ioDiskFull;            // 101
    std::string_view ioNotNumeric;          // 106
    std::string_view ioOther;               // %d the code
    std::string_view cannotOpenFile;        // %s the path
    std::string_view invalidBitmap;
    std::string_view streamReadError;
    std::string_view invalidImageSize;
    std::string_view cannotOpenDisplay;     // %s the display's name, or displayNotSet (X11)
    std::string_view displayNotSet;
    std::string_view compositorLost; // the Wayland compositor went away while the saver ran
    std::string_view compositorLacks; // %s the Wayland interfaces the saver needs and the compositor lacks
    std::string_view snapshotUnavailable; // no source of the Wayland snapshot gave one
    std::string_view idleInhibitReason;   // told to the session's idle service while the saver runs
    std::string_view invalidFloatOperation;
    std::string_view fileLargerThan16MiB;   // %s the path: settings files are read whole up to 16 MiB
    std::string_view cannotWriteOver16MiB;  // %s the path of such a file

    // The settings dialog.
    std::string_view settingsCaption;
    std::string_view speedGroup;
    std::string_view speedFastEnd;          // left of the Speed bar
    std::string_view speedSlowEnd;          // right of it
    std::string_view countGroup;
    std::string_view countFewEnd;           // left of the number bar
    std::string_view countManyEnd;          // right of it
    std::string_view stopGroup;
    std::string_view stopOnKey;
    std::string_view stopOnMouseMove;
    std::string_view stopOnMouseClick;
    std::string_view okButton;
    std::string_view cancelButton;
    std::string_view aboutButton;
    std::string_view typeGroup;
    std::string_view typeA;
    std::string_view typeB;
    std::string_view scriptGroup;
    std::string_view browseButton;
    std::string_view scriptFilter;          // the file-open dialog's one filter

    // The about box.
    std::string_view aboutCaption;
    std::string_view productName;
    std::string_view version;
    std::string_view credit1;
    std::string_view credit2;
    std::string_view credit3;

    // Where a script section ended (morravix-check).
    std::string_view noFrameSection;
    std::string_view noScriptSection;
    std::string_view endInFrameSection;
    std::string_view endInScriptSection;
    std::string_view framesFull;
    std::string_view stepsFull;
    std::string_view stripFullOneFrame;     // %d frames, %d x %d their size
    std::string_view stripFullFrames;       // the same for more than one
    std::string_view frameNotFound;         // %s the line
    std::string_view stepWithoutDash;       // %s the line
    std::string_view badDuration;           // %s the line
    std::string_view frameBelowZero;        // %s the line, %d the frame
    std::string_view frameWithNoneLoaded;   // %s the line, %d the frame
    std::string_view frameWithOneLoaded;    // %s the line, %d the frame
    std::string_view frameWithFewLoaded;    // %s the line, %d the frame, %d the frames loaded
    // The strip budget (%s the frame line, then numbers).
    std::string_view noteFileOverWorkLimit;     // %s the line, %s the bytes left
    std::string_view noteFileOverMemoryLimit;   // %s the line, %s the bytes loading can hold
    std::string_view notePixelsOverWorkLimit;   // %s the line, %s x %s its size, %s the pixels left
    std::string_view notePixelsOverMemoryLimit; // %s the line, %s x %s, %s the bytes decoding takes, %s the room
    std::string_view noteFrameError;            // %s the line; the error itself follows
    std::string_view noteByteOrderMark;         // %s the marker
    std::string_view noteFoundConverted;        // %s the line
    std::string_view scriptOverLimit;
    std::string_view frameStretched;        // %s the line, %s x %s its size, %s x %s the first frame's
    std::string_view scriptMarkerInFrames;
    std::string_view markerInOtherCase;     // %s the line, %s the marker
    std::string_view frameLineFullPath;     // %s the line
    // The script path itself (%s the path).
    std::string_view noteNoFile;
    std::string_view noteIsFolder;
    std::string_view noteNotRegularFile;
    // The Linux saver's log when a script loaded no frame.
    std::string_view noFrameLoaded;         // %s the script's path, %s why
    std::string_view frameSectionEmpty;

    // Linux: what `morravix --help` prints (%s the program's name).
    std::string_view linuxUsage;
    // Linux: what is wrong with a command line.
    std::string_view unknownArgument;       // %s the argument
    std::string_view optionNeedsValue;      // %s the option
    std::string_view optionWantsNumber;     // %s the option, %s the value
    std::string_view optionWantsWord;       // %s the option, %s %s its two words, %s the value
    std::string_view argumentIgnored;       // %s what is wrong, under xscreensaver
};

extern const Texts kJapaneseTexts;
extern const Texts kEnglishTexts;

template <>
const TextTables<Texts>& textTables<Texts>();

const Texts& textsIn(Language language);
// The table of the user's language.
const Texts& texts();

// One text of the program's tables.
using TextRef = std::string_view Texts::*;

} // namespace morravix
