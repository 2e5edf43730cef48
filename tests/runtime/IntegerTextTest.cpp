/*
 * Runs tables of accepted and rejected texts through three ways of turning text into a 32-bit
 * integer, which differ in how they report failure: parseInteger gives an empty optional,
 * integerOr gives the caller's default and integerOrError throws an Error. Two single tests add a
 * text with a zero byte inside and the exact message of the thrown error.
 */
#include "runtime/IntegerText.h"

#include <gtest/gtest.h>

#include <climits>

#include "runtime/Errors.h"

namespace morravix {
namespace {

struct ValidCase {
    const char* text;
    std::int32_t value;
};

// GoogleTest finds this overload through the argument's namespace and shows the text itself for a
// failing parameter.
void PrintTo(const ValidCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.text));
}

class ValidIntegerText : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidIntegerText, GivesItsValue) {
    const auto& c = GetParam();
    // The assertion ends the test here on failure, so the next line never dereferences an empty
    // optional.
    ASSERT_TRUE(parseInteger(c.text).has_value()) << '"' << c.text << '"';
    EXPECT_EQ(*parseInteger(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(integerOr(c.text, 77), c.value);
    EXPECT_EQ(integerOrError(c.text), c.value);
}

// Hexadecimal digits fill all 32 bits, so $FFFFFFFF is -1, while decimal text must fit the signed
// range.
INSTANTIATE_TEST_SUITE_P(Forms, ValidIntegerText, ::testing::Values(
    ValidCase{"0", 0}, ValidCase{"123", 123}, ValidCase{"+5", 5}, ValidCase{"-5", -5},
    ValidCase{"-0", 0}, ValidCase{"00", 0}, ValidCase{"0000000000000000012", 12},
    ValidCase{"   42", 42}, ValidCase{"  -7", -7},
    ValidCase{"$1f", 31}, ValidCase{"$1F", 31}, ValidCase{"$0", 0}, ValidCase{"$00000000ff", 255},
    ValidCase{"$7FFFFFFF", INT32_MAX}, ValidCase{"$80000000", INT32_MIN}, ValidCase{"$FFFFFFFF", -1},
    ValidCase{"2147483647", INT32_MAX}, ValidCase{"-2147483648", INT32_MIN}, ValidCase{"+2147483647", INT32_MAX},
    ValidCase{" $10", 16}));

class InvalidIntegerText : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidIntegerText, TakesTheDefault) {
    const char* text = GetParam();
    EXPECT_FALSE(parseInteger(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(integerOr(text, 77), 77);
    // A second default shows that the result follows the argument.
    EXPECT_EQ(integerOr(text, -3), -3);
}

INSTANTIATE_TEST_SUITE_P(Forms, InvalidIntegerText, ::testing::Values(
    "", " ", "   ", "\t5", "5 ", "5\t", "1F", "20ms", "0x1F", "-$10", "+$1", "$", "$G", "$ 1", "$-1",
    "2147483648", "-2147483649", "99999999999999999999", "$100000000", "$0000000100000000", "+", "-",
    "+-1", "--1", "1 2", "1.0", "1e3", "\xef\xbc\x95" /* full-width five */));

TEST(IntegerText, TextWithAZeroByteIsInvalid) {
    // The explicit length keeps the zero byte in the view; without it the view would end after
    // "12", which is valid.
    EXPECT_FALSE(parseInteger(std::string_view("12\0", 3)).has_value());
}

TEST(IntegerText, FailingConversionNamesTheText) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"abc", "'abc' は整数ではありません"}, Case{"", "'' は整数ではありません"},
                          Case{"12 ", "'12 ' は整数ではありません"}}) {
        try {
            integerOrError(c.text);
            ADD_FAILURE() << "no error for \"" << c.text << '"';
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

} // namespace
} // namespace morravix
