// The tools' two tables of texts: chosen as the program's own are, and shown in either.
#include "tools/ToolTexts.h"

#include <gtest/gtest.h>

#include "runtime/Errors.h"
#include "runtime/Texts.h"
#include "tests/support/ScopedEnvironment.h"

namespace morravix {
namespace {

using testing::ScopedEnvironment;

TEST(ToolTexts, FollowTheLanguageTheProgramsTextsFollow) {
    for (const char* chosen : {"ja", "en", "fr"}) {
        const ScopedEnvironment language("MORRAVIX_LANG", chosen);
        const bool japanese = userLanguage() == Language::Japanese;
        EXPECT_EQ(&toolTexts(), japanese ? &kJapaneseToolTexts : &kEnglishToolTexts) << chosen;
        EXPECT_EQ(&texts(), japanese ? &kJapaneseTexts : &kEnglishTexts) << chosen;
    }
}

TEST(ToolTexts, AnErrorOfEitherTableShowsInTheUsersLanguageAndInEither) {
    const Error error(&ToolTexts::noFileAt, "--script");
    EXPECT_EQ(error.message(), "--script: %s にファイルがありません"); // the tests run with Japanese selected
    EXPECT_EQ(error.message(Language::English), "--script: no file at %s");

    const ScopedEnvironment english("MORRAVIX_LANG", "en");
    const Error folder(Message(&ToolTexts::cannotMakeFolder, {"out", "Permission denied"}));
    EXPECT_EQ(folder.message(), "cannot make the folder out: Permission denied");
    EXPECT_EQ(folder.message(Language::Japanese), "フォルダ out を作れません: Permission denied");
    // Messages of both kinds of table side by side, as morravix-check prints them.
    const Message note(&Texts::noteNoFile, {"a.mvs"});
    EXPECT_EQ(Message(&ToolTexts::reportNote, {note.text()}).text(), "note: no file at a.mvs");
    EXPECT_EQ(Message(&ToolTexts::reportNote, {note.text(Language::Japanese)}).text(Language::Japanese),
              "注記: a.mvs にファイルがありません");
}

// What the English user reads where the Japanese one reads the tools' Japanese texts.
TEST(ToolTexts, EnglishMessages) {
    struct Row {
        Message message;
        const char* english;
    };
    const Row rows[] = {
        {{&ToolTexts::reportFrames, {"2", "4", "5"}}, "frames: 2 of 4 x 5"},
        {{&ToolTexts::reportNoteAtLine, {"3", "x"}}, "line 3: x"},
        {{&ToolTexts::badTicks, {"-1"}}, "--ticks wants a whole number of 0 or more, not '-1'"},
        {{&ToolTexts::imageHasNoPixels, {"d.png"}}, "d.png holds no picture"},
        {{&ToolTexts::webpTooLarge, {"16383", "16383", "20000", "9"}}, "WebP holds pictures of up to 16383 x 16383 pixels, not 20000 x 9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.message.text(Language::English), row.english);
        EXPECT_NE(row.message.text(Language::Japanese), row.english);
    }
}

} // namespace
} // namespace morravix
