// Paths and file replacement on Linux: names are UTF-8 bytes and "/" separates.
#include "runtime/Paths.h"
#include "runtime/Utf8.h"
#include "runtime/native/NativeFiles.h"
#include "runtime/native/posix/ShiftJis.h"
#include "runtime/native/posix/TrustedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace morravix {

const PathRules& nativePathRules() {
    return kPosixRules;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string executablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return path;
        buffer.resize(buffer.size() * 2);
    }
    std::string out(buffer.data());
    if (out.empty() || out.back() != '/') out += '/';
    return out + path;
}

std::string pathForDisplay(const std::string& path) {
    if (isUtf8(path)) return path;
    // Names from an archive made on Japanese Windows keep their Shift-JIS bytes.
    if (auto decoded = native::utf8FromShiftJis(path)) return *std::move(decoded);
    return utf8WithUnreadableMarked(path);
}

namespace native {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Claims the disk space of contents of `size` bytes before the old ones are overwritten,
// so that a full disk refuses the write while the file is still whole.
bool reserveSize(int fd, std::size_t size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if (static_cast<std::uintmax_t>(info.st_size) >= size) return true;
    if (::posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0) return true;
    // Whatever part was claimed goes again, so the file keeps its size; the write is
    // refused either way.
    static_cast<void>(::ftruncate(fd, info.st_size) == 0);
    return false;
}

// True when the open file already has the owner and group of `info`.
bool sameOwner(int fd, const struct stat& info) {
    struct stat own {};
    return ::fstat(fd, &own) == 0 && own.st_uid == info.st_uid && own.st_gid == info.st_gid;
}

// Closes the descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool writeInPlace(int folder, const std::string& name, std::string_view bytes, bool regular) {
    // Not blocking: a pipe with no reader is refused instead of waited on.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (regular ? 0 : O_NONBLOCK));
    if (fd < 0) return false;
    bool ok = (!regular || reserveSize(fd, bytes.size())) && writeAll(fd, bytes);
    if (ok && regular) ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    return ::close(fd) == 0 && ok;
}

// The text of the link `name` in the folder; empty when it cannot be read.
std::string linkTarget(int folder, const std::string& name) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length <= 0) return {};
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

// The name of the temporary file that takes the place of `name` in its folder.
std::string temporaryName(const std::string& name) {
    return name + "." + std::to_string(::getpid()) + ".tmp";
}

// Writes the bytes into `fd`, the new file `temporary`, which then takes the place of
// `name` in the same folder; closes `fd`, and removes the temporary file when it fails.
bool fillAndRename(int fd, int folder, const std::string& temporary, const std::string& name, std::string_view bytes) {
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) return true;
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
}

// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;

bool replaceFileContents(const std::string& path, std::string_view bytes, int linksLeft) {
    const auto [folderPath, name] = splitPath(path);
    if (name.empty() || name == "." || name == "..") return false;
    // Every name below is looked up in this one folder, which no one else can change.
    const Descriptor folder(openTrustedFolder(folderPath));
    if (folder.get() < 0) return false;
    struct stat info {};
    const bool exists = ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(info.st_mode)) {
        // A settings file kept as a link to elsewhere stays a link: write the file it names.
        // Only the user's own link, though: another's could name any file the user can write.
        if (info.st_uid != ::geteuid() || linksLeft == 0) return false;
        std::string target = linkTarget(folder.get(), name);
        if (target.empty()) return false;
        if (target.front() != '/') target = folderPath + "/" + target;
        return replaceFileContents(target, bytes, linksLeft - 1);
    }
    if (exists && !S_ISREG(info.st_mode)) return writeInPlace(folder.get(), name, bytes, false);
    // A rename would replace a read-only file: refuse what the file's mode refuses.
    if (exists && ::faccessat(folder.get(), name.c_str(), W_OK, 0) != 0) return false;
    // A rename would leave the file's other names with the old contents.
    if (exists && info.st_nlink > 1) return writeInPlace(folder.get(), name, bytes, true);

    const std::string temporary = temporaryName(name);
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    const int fd = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return exists && writeInPlace(folder.get(), name, bytes, true);
    // The new file takes the old one's owner, group and mode; where the system does not let
    // this process give them, the file is rewritten in place and keeps its own.
    const bool kept = !exists || ((::fchown(fd, info.st_uid, info.st_gid) == 0 || sameOwner(fd, info)) && ::fchmod(fd, mode) == 0);
    if (!kept) {
        ::close(fd);
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return writeInPlace(folder.get(), name, bytes, true);
    }
    return fillAndRename(fd, folder.get(), temporary, name, bytes);
}

} // namespace

std::string_view lineEnd() {
    return "\n";
}

bool replaceFileContents(const std::string& path, std::string_view bytes) {
    return replaceFileContents(path, bytes, kMostLinks);
}

bool writeNewFile(const std::string& path, std::string_view bytes) {
    const auto [folderPath, name] = splitPath(path);
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || name.empty()) return false;
    const std::string temporary = temporaryName(name);
    const int fd = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd >= 0 && fillAndRename(fd, folder.get(), temporary, name, bytes);
}

} // namespace native

} // namespace morravix
