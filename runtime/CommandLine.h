// The program's own split of a command line into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morravix {

// Arguments are separated by runs of bytes 1 to 32; a double-quoted stretch belongs to one
// argument with its blanks, and the quotes are dropped ("" alone is an empty argument).
// A zero byte ends the line. The first argument is the program's own path.
std::vector<std::string> splitCommandLine(std::string_view line);

// True when the two are equal but for the letter case of ASCII letters: switches and
// option words are matched so ("/S" is "/s").
bool sameLetters(std::string_view a, std::string_view b);

} // namespace morravix
