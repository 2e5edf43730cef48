/*
 * Checks the texts carried by IoError and the helpers that put arguments into message patterns.
 * The IoError tests go from a number to its message and on to the base class through which callers
 * catch it. The pattern tests cover one text, one number, and a list of texts filled in from left
 * to right.
 */
#include "runtime/Errors.h"

#include <gtest/gtest.h>

namespace morravix {
namespace {

TEST(IoError, MessageBelongsToItsCode) {
    struct Case {
        int code;
        const char* message;
    };
    // Codes without a text of their own, here 32, 0 and -7, fall back to a general message that
    // shows the number, sign included.
    for (const Case& c : {Case{2, "ﾌｧｲﾙが見つかりません"}, Case{3, "不正なﾌｧｲﾙ名です"},
                          Case{4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"}, Case{5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
                          Case{100, "ﾌｧｲﾙの末尾以降を読み込みました"}, Case{101, "ﾃﾞｨｽｸがいっぱいです"},
                          Case{106, "入力値が数値ではありません"}, Case{32, "I/O ｴﾗｰ (32)"}, Case{0, "I/O ｴﾗｰ (0)"},
                          Case{-7, "I/O ｴﾗｰ (-7)"}}) {
        const IoError error(c.code);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_STREQ(error.what(), c.message);
    }
}

TEST(IoError, IsCaughtAsAnError) {
    try {
        throw IoError(2);
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "ﾌｧｲﾙが見つかりません");
        return;
    }
    ADD_FAILURE() << "IoError is not an Error";
}

TEST(FormatMessage, ReplacesTheFirstMarkerOnly) {
    struct Case {
        const char* pattern;
        const char* arg;
        const char* out;
    };
    for (const Case& c : {Case{"%s に書き込めません", "C:\\a.ini", "C:\\a.ini に書き込めません"},
                          Case{"'%s' は整数ではありません", "", "'' は整数ではありません"},
                          Case{"%s and %s", "x", "x and %s"}, Case{"no marker", "x", "no marker"},
                          Case{"%s", "%s", "%s"}}) {
        EXPECT_EQ(formatMessage(c.pattern, std::string_view(c.arg)), c.out);
    }
    EXPECT_EQ(formatMessage("I/O (%d)", 123LL), "I/O (123)");
    // A number fills %d and leaves %s alone, so the text marker survives.
    EXPECT_EQ(formatMessage("%d %s", -5LL), "-5 %s");
}

TEST(FormatMessage, WithSeveralArgumentsFillsEachMarkerInTurn) {
    EXPECT_EQ(fillPlaceholders("%s is %s x %s", {"a.bmp", "3", "4"}), "a.bmp is 3 x 4");
    // An argument's own marker is text; markers beyond the arguments stay.
    EXPECT_EQ(fillPlaceholders("%s, %s, %s", {"%s", "b"}), "%s, b, %s");
    // A percent sign with no letter after it is no marker, and the spare argument is dropped.
    EXPECT_EQ(fillPlaceholders("100%", {"x"}), "100%");
}

} // namespace
} // namespace morravix
