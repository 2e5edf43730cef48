// The runtime's text-file reader, over a file or over bytes in memory, with its rules for
// lines:
// CR, CR LF and a lone LF each end a line, so files from any system read alike; a Ctrl-Z
// byte ends the file; the look-ahead skips bytes 0 to 32 before each line.
// Lines may be of any length. Failures raise IoError with the runtime's codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace morravix {

// A file's bytes as far as a limit: `opened` when it is a regular file that could be opened,
// `overLimit` when it holds more than the limit, of which `bytes` are then the first.
struct FileBytes {
    std::string bytes;
    bool opened = false;
    bool overLimit = false;
};
// Reads at most `limit` bytes of the file at `path`, when it is a regular file: a pipe or a
// device could block the read or never end.
FileBytes readFileAtMost(const std::string& path, std::size_t limit);

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // For reading. Bytes past the first `maxBytes` are never read: the file ends there for
    // the reader, and endsAtLimit() tells so.
    void open(const std::string& path, std::uint64_t maxBytes = UINT64_MAX);
    // Reads `bytes` as the file's contents; they must outlive the reading. Nothing can fail.
    void openBytes(std::string_view bytes);
    // Skips bytes 0 to 32; true when the end of the file (or a Ctrl-Z) is reached.
    bool seekEof();
    // Reads up to the next line end (or the end), then goes past it.
    std::string readLine();
    void close();
    // True once the reading has come to the limit of open() with more bytes in the file.
    bool endsAtLimit() const { return endsAtLimit_; }
    // 1-based physical number (counting line ends, also of skipped blank lines) of the
    // line the last readLine returned; 0 before the first.
    std::int32_t lineNumber() const { return lineNumber_; }

private:
    // The next byte without taking it; -1 at the end (or at a Ctrl-Z).
    int peek();
    void take() { ++position_; }
    // Takes the CR or LF that ends a line, and an LF right after a CR.
    void takeLineEnd();
    bool fill();
    void startReading();

    bool open_ = false;
    std::FILE* file_ = nullptr; // null when reading bytes
    std::string_view bytes_;    // the bytes not yet handed to the chunk, when reading bytes
    std::vector<char> buffer_;
    const char* chunk_ = nullptr; // the buffer, or the bytes themselves
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool atEnd_ = false;
    std::uint64_t bytesLeft_ = 0; // what the limit lets be read yet
    bool endsAtLimit_ = false;
    std::int32_t lineNumber_ = 0;
    std::int32_t lineEndsSeen_ = 0; // line ends taken so far
};

} // namespace morravix
