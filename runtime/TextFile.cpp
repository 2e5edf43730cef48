#include "runtime/TextFile.h"

#include <cerrno>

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

TextFile::~TextFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void TextFile::open(const std::string& path) {
    if (open_) close();
    resetErrors();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw IoError(ioCodeFromErrno(errno));
    // Linux opens a folder for reading; the system the codes come from refuses it.
    if (native::isOpenFolder(file)) {
        std::fclose(file);
        throw IoError(5);
    }
    file_ = file;
    buffer_.resize(kChunkSize);
    startReading();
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
    length_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (length_ == 0) {
        if (std::ferror(file_) != 0) throw IoError(ioCodeFromErrno(errno));
        atEnd_ = true;
        return false;
    }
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
