/*
 * Checks the JSON text that the tools print, comparing whole results with exact strings.
 * jsonString is tried on its own with plain, escaped, non-ASCII and malformed text, then
 * JsonWriter is driven through chained calls that nest objects and arrays, and its text is read at
 * the end.
 */
#include "tools/check/Json.h"

#include <gtest/gtest.h>

namespace morravix {
namespace {

TEST(JsonString, EscapesToAscii) {
    struct Case {
        std::string_view text;
        const char* json;
    };
    using namespace std::string_view_literals;
    // The text with a zero byte is a string_view literal, since a plain one would end at the zero.
    // The last valid case lies above U+FFFF and becomes a pair: 0x1F600 less 0x10000 is 0xF600,
    // giving d83d and de00.
    for (const Case& c : {
             Case{"", R"("")"},
             Case{"plain", R"("plain")"},
             Case{"a\"b\\c/d", R"("a\"b\\c/d")"},
             Case{"\n\r\t\x01\x1f\x7f", R"("\n\r\t\u0001\u001f\u007f")"},
             Case{"\0x"sv, R"("\u0000x")"},
             Case{"C:\\踊る.mvs", R"("C:\\\u8e0a\u308b.mvs")"},
             Case{"\xc3\xa9", R"("\u00e9")"},
             Case{"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
             // Bytes that are not UTF-8 each become U+FFFD.
             Case{"\xff", R"("\ufffd")"},
             Case{"a\x95\x5c" "b", R"("a\ufffd\\b")"},
             Case{"\xc0\xaf", R"("\ufffd\ufffd")"},             // overlong "/"
             Case{"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},    // a surrogate
             Case{"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}, // above U+10FFFF
             Case{"\xe3\x81", R"("\ufffd\ufffd")"},              // cut short
         }) {
        EXPECT_EQ(jsonString(c.text), c.json);
    }
}

TEST(JsonWriter, NestsWithCommas) {
    JsonWriter json;
    // Empty containers stand in the middle and at the end of the list, where a comma could easily
    // be lost or doubled.
    json.beginObject()
        .key("n").value(std::int32_t{-5})
        .key("big").value(std::int64_t{1} << 40)
        .key("yes").value(true)
        .key("no").value(false)
        .key("none").null()
        .key("list").beginArray().value("a").value(std::int32_t{1}).beginObject().endObject().beginArray().endArray().endArray()
        .key("obj").beginObject().key("k\"").value("v").endObject()
        .endObject();
    EXPECT_EQ(json.text(), R"({"n":-5,"big":1099511627776,"yes":true,"no":false,"none":null,)"
                           R"("list":["a",1,{},[]],"obj":{"k\"":"v"}})");
}

TEST(JsonWriter, TopLevelValues) {
    EXPECT_EQ(JsonWriter().value("x").text(), R"("x")");
    EXPECT_EQ(JsonWriter().beginArray().endArray().text(), "[]");
    EXPECT_EQ(JsonWriter().null().text(), "null");
}

} // namespace
} // namespace morravix
