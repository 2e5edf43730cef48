/*
 * Runs a table of command lines through splitCommandLine and compares each result with the
 * expected list of arguments. One parameterised test serves the whole table, so a new rule needs
 * just a new row.
 */
#include "runtime/CommandLine.h"

#include <gtest/gtest.h>

namespace morravix {
namespace {

struct SplitCase {
    std::string_view line;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup and shows the line as quoted text when a case
// fails.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.line));
}

class CommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, GivesTheArguments) {
    EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().arguments) << GetParam().line;
}

using namespace std::string_view_literals;

// Bytes 0x01 to 0x20 separate arguments, while 0x7F and 0xFF belong to them. Quotes may open
// inside a word, and a backslash does not escape one. The last row needs sv to keep its NUL, where
// splitting stops.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineSplit, ::testing::Values(
    SplitCase{"", {}},
    SplitCase{"   \t ", {}},
    SplitCase{"prog", {"prog"}},
    SplitCase{"prog /s", {"prog", "/s"}},
    SplitCase{"  prog \t\r\n /p   1234  ", {"prog", "/p", "1234"}},
    SplitCase{"\"C:\\Program Files\\m.scr\" /p 1234", {"C:\\Program Files\\m.scr", "/p", "1234"}},
    SplitCase{"prog \"/s\"", {"prog", "/s"}},
    SplitCase{"prog a\"b c\"d e", {"prog", "ab cd", "e"}},
    SplitCase{"prog \"\" x", {"prog", "", "x"}},
    SplitCase{"prog \"\"\"\"", {"prog", ""}},
    SplitCase{"prog \"open to the end", {"prog", "open to the end"}},
    SplitCase{"prog \\\"x y\"", {"prog", "\\x y"}},
    SplitCase{"a\x01" "b\x1f" "c\x20" "d", {"a", "b", "c", "d"}},
    SplitCase{"a\x7f b\x21", {"a\x7f", "b!"}},
    SplitCase{"C:\\\x95\x5C\\m.scr /c", {"C:\\\x95\x5C\\m.scr", "/c"}},
    SplitCase{"\xe3\x81\x82 \xff", {"\xe3\x81\x82", "\xff"}},
    SplitCase{"a b\0c d"sv, {"a", "b"}}));

} // namespace
} // namespace morravix
