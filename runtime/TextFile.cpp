#include "runtime/TextFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "runtime/Errors.h"
#include "runtime/native/NativeFiles.h"

#ifdef _WIN32
#include <stdlib.h> // _doserrno
#endif

namespace morravix {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kCtrlZ = 0x1A;
constexpr unsigned char kLastBlank = 32;
// The file is read in chunks of this size, so a line of any length costs no more.
constexpr std::size_t kChunkSize = 16 * 1024;

// Codes of the runtime that have no errno counterpart.
constexpr int kFileNotOpen = 103;
constexpr int kReadFault = 30;

// The runtime's code for a failed C library call. The runtime's codes are the system's
// own on Windows, which the C library leaves in _doserrno; errno values are mapped.
int ioCodeFromErrno(int error) {
#ifdef _WIN32
    if (_doserrno > 0) return static_cast<int>(_doserrno);
#endif
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return 5;
    case ENOSPC: return 101;
    // errno values that would read as one of the codes above.
    case EINTR:
    case EIO: return kReadFault;
    default: return error;
    }
}

void resetErrors() {
    errno = 0;
#ifdef _WIN32
    _doserrno = 0;
#endif
}

} // namespace

FileBytes readFileAtMost(const std::string& path, std::size_t limit) {
    FileBytes file;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(native::openRegularFile(path), &std::fclose);
    if (!in) return file;
    file.opened = true;
    // In pieces, so that a small file costs a small buffer: one byte past the limit tells
    // that the file is over it.
    std::array<char, 64 * 1024> piece;
    while (file.bytes.size() <= limit) {
        const std::size_t wanted = std::min(piece.size(), limit + 1 - file.bytes.size());
        const std::size_t got = std::fread(piece.data(), 1, wanted, in.get());
        file.bytes.append(piece.data(), got);
        if (got < wanted) break;
    }
    if (file.bytes.size() > limit) {
        file.overLimit = true;
        file.bytes.resize(limit);
    }
    return file;
}

TextFile::~TextFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void TextFile::open(const std::string& path, std::uint64_t maxBytes) {
    if (open_) close();
    resetErrors();
    // A folder, a pipe or a device is refused as the system the codes come from refuses a
    // folder: access denied.
    std::FILE* file = native::openRegularFile(path);
    if (file == nullptr) throw IoError(ioCodeFromErrno(errno));
    file_ = file;
    buffer_.resize(kChunkSize);
    startReading();
    bytesLeft_ = maxBytes;
}

void TextFile::openBytes(std::string_view bytes) {
    if (open_) close();
    bytes_ = bytes;
    startReading();
}

void TextFile::startReading() {
    open_ = true;
    position_ = 0;
    length_ = 0;
    atEnd_ = false;
    endsAtLimit_ = false;
    lineNumber_ = 0;
    lineEndsSeen_ = 0;
}

bool TextFile::fill() {
    if (atEnd_) return false;
    position_ = 0;
    if (file_ == nullptr) {
        // The bytes are one chunk.
        chunk_ = bytes_.data();
        length_ = bytes_.size();
        bytes_ = {};
        atEnd_ = length_ == 0;
        return !atEnd_;
    }
    resetErrors();
    chunk_ = buffer_.data();
    const std::size_t wanted = bytesLeft_ < buffer_.size() ? static_cast<std::size_t>(bytesLeft_) : buffer_.size();
    // At the limit one byte more tells whether the file goes on.
    length_ = std::fread(buffer_.data(), 1, wanted == 0 ? 1 : wanted, file_);
    if (std::ferror(file_) != 0) throw IoError(ioCodeFromErrno(errno));
    if (wanted == 0 || length_ == 0) {
        endsAtLimit_ = length_ > 0;
        length_ = 0;
        atEnd_ = true;
        return false;
    }
    bytesLeft_ -= length_;
    return true;
}

int TextFile::peek() {
    if (position_ == length_ && !fill()) return -1;
    const char c = chunk_[position_];
    if (c == kCtrlZ) {
        // Nothing after a Ctrl-Z is ever read.
        atEnd_ = true;
        position_ = length_ = 0;
        return -1;
    }
    return static_cast<unsigned char>(c);
}

bool TextFile::seekEof() {
    if (!open_) throw IoError(kFileNotOpen);
    for (;;) {
        const int c = peek();
        if (c < 0) return true;
        if (c > kLastBlank) return false;
        if (c == kCarriageReturn || c == kLineFeed) {
            takeLineEnd();
        } else {
            take();
        }
    }
}

void TextFile::takeLineEnd() {
    const bool carriageReturn = peek() == kCarriageReturn;
    take();
    ++lineEndsSeen_;
    if (carriageReturn && peek() == kLineFeed) take();
}

std::string TextFile::readLine() {
    if (!open_) throw IoError(kFileNotOpen);
    lineNumber_ = lineEndsSeen_ + 1;
    std::string line;
    for (;;) {
        if (position_ == length_ && !fill()) return line;
        // Take the rest of the chunk up to a line end or a Ctrl-Z in one go.
        std::size_t end = position_;
        while (end < length_ && chunk_[end] != kCarriageReturn && chunk_[end] != kLineFeed && chunk_[end] != kCtrlZ) ++end;
        line.append(chunk_ + position_, end - position_);
        position_ = end;
        if (end == length_) continue;
        if (const int c = peek(); c == kCarriageReturn || c == kLineFeed) takeLineEnd();
        return line;
    }
}

void TextFile::close() {
    if (!open_) throw IoError(kFileNotOpen);
    open_ = false;
    bytes_ = {};
    std::FILE* file = file_;
    file_ = nullptr;
    if (file == nullptr) return;
    resetErrors();
    if (std::fclose(file) != 0) throw IoError(ioCodeFromErrno(errno));
}

} // namespace morravix
