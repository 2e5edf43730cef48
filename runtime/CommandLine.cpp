/*
 * Cuts a command line into arguments in one pass from left to right, and compares words by folding
 * A to Z alone, whatever the locale.
 */
#include "runtime/CommandLine.h"

#include <algorithm>

namespace morravix {

namespace {

bool isSeparator(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
}

} // namespace

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    std::vector<std::string> arguments;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        // Separators at the end of the line are skipped before this test, so they add no empty
        // argument.
        if (i == line.size()) return arguments;
        std::string argument;
        while (i < line.size() && !isSeparator(line[i])) {
            // A quote may open in the middle of an argument: a"b c"d gives the single argument ab
            // cd.
            if (line[i] == '"') {
                const std::size_t close = line.find('"', i + 1);
                // A quote that is never closed takes in the rest of the line.
                const std::size_t end = close == std::string_view::npos ? line.size() : close;
                argument.append(line.substr(i + 1, end - i - 1));
                i = close == std::string_view::npos ? line.size() : close + 1;
            } else {
                argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
}

} // namespace morravix
