// The runtime's text-file reader, with its rules for lines:
// CR ends a line and an LF right after it belongs to that end; a lone LF does not end a
// line; a Ctrl-Z byte ends the file; the look-ahead skips bytes 0 to 32 before each line.
// Lines may be of any length. Failures raise IoError with the runtime's codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morravix {

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void open(const std::string& path); // for reading
    // Skips bytes 0 to 32; true when the end of the file (or a Ctrl-Z) is reached.
    bool seekEof();
    // Reads up to the next CR (or the end), then goes past the CR and one LF.
    std::string readLine();
    void close();
    // 1-based physical number (counting CR line ends, also of skipped blank lines) of the
    // line the last readLine returned; 0 before the first.
    std::int32_t lineNumber() const { return lineNumber_; }

private:
    // The next byte without taking it; -1 at the end (or at a Ctrl-Z).
    int peek();
    void take() { ++position_; }
    // Takes the CR that ends a line and the LF right after it.
    void takeLineEnd();
    bool fill();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool atEnd_ = false;
    std::int32_t lineNumber_ = 0;
    std::int32_t lineBreaksSeen_ = 0; // CRs taken so far
};

} // namespace morravix
