// Every text the user reads (UTF-8), one table per language. The Japanese table holds the
// program's original texts exactly; the English one is written to fit the same controls at
// the same font. A table that leaves a text out does not build with GCC's warnings (its
// members have no defaults), so a new text always comes in both languages.
//
// The language follows the user: MORRAVIX_LANG=ja or en when set, else the system's user
// interface language (Japanese for Japanese, English for any other). The settings file,
// its keys, the script format and the tools' JSON do not change with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morravix {

// Placeholders: "%s" for a text, "%d" for a number, filled in the order they stand.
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
    std::string_view noteLineFeedsOnly;
    std::string_view noteByteOrderMark;         // %s the marker
    std::string_view noteFoundConverted;        // %s the line
    std::string_view scriptOverLimit;
    // The script path itself (%s the path).
    std::string_view noteNoFile;
    std::string_view noteIsFolder;
    std::string_view noteNotRegularFile;
    std::string_view noteScriptFoundConverted; // %s the path found

    // Linux: what `morravix --help` prints (%s the program's name).
    std::string_view linuxUsage;

    // The tools' own messages.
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
    std::string_view reportSteps;           // %d
    std::string_view reportStep;            // %d the step, %d the frame, %d the ms
    std::string_view reportNoteAtLine;      // %d the line, %s the note
    std::string_view reportNoteAtEnd;       // %s the note
    std::string_view reportError;           // %s the message
    std::string_view reportNote;            // %s a note on the script's path

    // morravix-render.
    std::string_view renderUsage;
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

extern const Texts kJapaneseTexts;
extern const Texts kEnglishTexts;

enum class Language { Japanese, English };

const Texts& textsIn(Language language);
// MORRAVIX_LANG ("ja" or "en") when set to one of them, else the system's language.
Language userLanguage();
// The table of the user's language.
const Texts& texts();

// One text of the tables, in whichever language it is shown.
using TextRef = std::string_view Texts::*;

// `pattern` with its placeholders filled by `args` in order; placeholders left over stay.
std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string>& args);

// A text of the tables with what fills its placeholders, so that it can be shown in either
// language: the tools' JSON shows errors in Japanese whatever the user reads.
class Message {
public:
    Message(TextRef text, std::vector<std::string> args = {}) : text_(text), args_(std::move(args)) {}
    std::string text(const Texts& table = texts()) const { return fillPlaceholders(table.*text_, args_); }

private:
    TextRef text_;
    std::vector<std::string> args_;
};

namespace native {
// True when the system's user interface language is Japanese.
bool systemLanguageIsJapanese();
} // namespace native

} // namespace morravix
