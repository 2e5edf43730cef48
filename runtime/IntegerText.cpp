/*
 * Turns text into a signed 32-bit integer: parseInteger checks and converts in a single pass and
 * yields nothing at the first character that does not fit, while the two wrappers turn that
 * nothing into a fallback or an Error.
 */
#include "runtime/IntegerText.h"

#include "runtime/Errors.h"
#include "runtime/Texts.h"

namespace morravix {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return std::nullopt;

    if (text[i] == '$') {
        ++i;
        if (i == text.size()) return std::nullopt;
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            // Checked after each digit, so value is below 2^32 before every multiplication and the
            // 64-bit sum cannot wrap, however long the text is.
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 does not fit a positive int32_t.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

std::int32_t integerOr(std::string_view text, std::int32_t fallback) {
    return parseInteger(text).value_or(fallback);
}

std::int32_t integerOrError(std::string_view text) {
    if (auto value = parseInteger(text)) return *value;
    throw Error(&Texts::notAnInteger, std::string(text));
}

} // namespace morravix
