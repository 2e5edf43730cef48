// The two tables of texts: which one the user gets, and messages shown in either.
#include "runtime/Texts.h"

#include <gtest/gtest.h>

#include "runtime/Errors.h"
#include "tests/support/ScopedEnvironment.h"

namespace morravix {
namespace {

using testing::ScopedEnvironment;

// Each row sets all four variables, so nothing inherited from the environment the tests run in can
// decide a row. Exactly "ja" or "en" in MORRAVIX_LANG wins; other values, such as "fr" or the
// upper-case "JA", leave the choice to the locale variables.
TEST(Language, TheVariableDecidesElseTheSystemsLanguage) {
    struct Row {
        const char* morravixLang;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
        bool system; // decided by the locale variables, which only Linux reads
    };
    const Row rows[] = {
        {"ja", "", "", "C", Language::Japanese, false},
        {"en", "", "", "ja_JP.UTF-8", Language::English, false},
        {"en", "ja_JP.UTF-8", "", "", Language::English, false},
        {"", "", "", "ja_JP.UTF-8", Language::Japanese, true},
        {"", "", "", "ja", Language::Japanese, true},
        {"", "", "", "C", Language::English, true},
        {"", "", "", "en_US.UTF-8", Language::English, true},
        {"", "", "", "", Language::English, true},
        {"", "C", "", "ja_JP.UTF-8", Language::English, true},            // LC_ALL first
        {"", "", "ja_JP.eucJP", "en_US.UTF-8", Language::Japanese, true}, // then LC_MESSAGES
        {"", "", "de_DE.UTF-8", "ja_JP.UTF-8", Language::English, true},
        {"fr", "", "", "ja_JP.UTF-8", Language::Japanese, true},          // not a choice: the system decides
        {"JA", "", "", "C", Language::English, true},
    };
    for (const Row& row : rows) {
#ifdef _WIN32
        if (row.system) continue;
#endif
        // These objects live for one pass of the loop, so a row's values last until both checks
        // are done.
        const ScopedEnvironment chosen("MORRAVIX_LANG", row.morravixLang);
        const ScopedEnvironment lcAll("LC_ALL", row.lcAll);
        const ScopedEnvironment lcMessages("LC_MESSAGES", row.lcMessages);
        const ScopedEnvironment lang("LANG", row.lang);
        EXPECT_EQ(userLanguage(), row.expected)
            << "MORRAVIX_LANG=" << row.morravixLang << " LC_ALL=" << row.lcAll << " LC_MESSAGES=" << row.lcMessages
            << " LANG=" << row.lang;
        // The addresses are compared, not the wording: texts() must return the very table that
        // belongs to the expected language.
        EXPECT_EQ(&texts(), &textsIn(row.expected));
    }
}

TEST(Texts, PlaceholdersAreFilledInTheirOrder) {
    struct Row {
        const char* pattern;
        std::vector<std::string> args;
        const char* out;
    };
    // Markers take arguments from left to right, and %d takes text just as %s does. In the third
    // row "%d-1" goes into %s and the 7 into the pattern's own %d; scanning the inserted text
    // again would give "step 7-1" instead. A marker with no argument left stays as written, and a
    // surplus argument is dropped.
    const Row rows[] = {
        {"%s: no file at %s", {"--script", "a.mvs"}, "--script: no file at a.mvs"},
        {"frames: %d of %d x %d", {"2", "4", "5"}, "frames: 2 of 4 x 5"},
        {"step %s names frame %d", {"%d-1", "7"}, "step %d-1 names frame 7"}, // an argument is never filled
        {"%s and %s", {"x"}, "x and %s"},
        {"no marker", {"x"}, "no marker"},
        {"I/O ｴﾗｰ (%d)", {"32"}, "I/O ｴﾗｰ (32)"},
    };
    for (const Row& row : rows) EXPECT_EQ(fillPlaceholders(row.pattern, row.args), row.out) << row.pattern;
}

TEST(Texts, AnErrorShowsInTheUsersLanguageAndInEitherTable) {
    // The error is given a member of Texts and its argument, not a finished sentence, so one
    // object can be shown from either table.
    const Error error(&Texts::cannotWrite, "C:\\m.ini");
    EXPECT_EQ(error.message(), "C:\\m.ini に書き込めません"); // the tests run with Japanese selected
    EXPECT_EQ(error.message(Language::English), "Cannot write to C:\\m.ini");
    EXPECT_EQ(error.message(Language::Japanese), error.message());

    // Japanese messages were already produced above, so the English one below shows that the
    // choice follows the variable when it changes within a running process.
    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    EXPECT_EQ(IoError(32).message(), "I/O error (32)");
    // A language passed in outranks the one selected by the variable.
    EXPECT_EQ(IoError(32).message(Language::Japanese), "I/O ｴﾗｰ (32)");
}

// What the English user reads where the Japanese one reads the program's original errors.
TEST(Texts, EnglishErrors) {
    struct Row {
        Message message;
        const char* english;
    };
    // Each message pairs a member of Texts with the arguments for its markers; texts without a
    // marker need no arguments.
    const Row rows[] = {
        {{&Texts::notAnInteger, {"x"}}, "'x' is not a whole number"},
        {{&Texts::cannotWrite, {"/home/a/morravix.ini"}}, "Cannot write to /home/a/morravix.ini"},
        {{&Texts::ioFileNotFound}, "File not found"},
        {{&Texts::ioInvalidFileName}, "Invalid file name"},
        {{&Texts::ioTooManyOpenFiles}, "Too many open files"},
        {{&Texts::ioAccessDenied}, "File access denied"},
        {{&Texts::ioReadPastEnd}, "Read beyond the end of the file"},
        {{&Texts::ioDiskFull}, "Disk full"},
        {{&Texts::ioNotNumeric}, "Input is not a number"},
        {{&Texts::ioOther, {"30"}}, "I/O error (30)"},
        {{&Texts::cannotOpenFile, {"walk.bmp"}}, "Cannot open the file walk.bmp"},
        {{&Texts::invalidBitmap}, "Invalid bitmap image"},
        {{&Texts::streamReadError}, "Read error in the image data"},
        {{&Texts::invalidImageSize}, "Invalid image size"},
        {{&Texts::cannotOpenDisplay, {":9"}}, "cannot open display: :9"},
        {{&Texts::invalidFloatOperation}, "Invalid floating-point operation"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.message.text(Language::English), row.english);
        // The Japanese text must differ, so an English sentence put in both tables by mistake is
        // caught.
        EXPECT_NE(row.message.text(Language::Japanese), row.english);
    }
}

} // namespace
} // namespace morravix
