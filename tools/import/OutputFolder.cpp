/*
 * Writes a folder so that it appears under its final name only when complete. The constructor
 * makes a hidden working folder next to the target, write() fills it, and putInPlace() renames it
 * at the end. Until then the destructor removes the working folder, so a failed import leaves no
 * half-written result.
 */
#include "tools/import/OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "runtime/Paths.h"
#include "tools/Folders.h"
#include "tools/import/ImportTexts.h"

namespace morravix {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Without _O_BINARY, Windows would turn each newline byte into two and spoil binary files.
constexpr int kNewFileFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
constexpr int kNewFileMode = _S_IREAD | _S_IWRITE;
int openNew(const char* path) { return ::_open(path, kNewFileFlags, kNewFileMode); }
int writeSome(int file, const std::uint8_t* bytes, std::size_t count) {
    // _write() takes an unsigned count and returns an int, so a call is capped at 1 GiB and the
    // loop in write() sends the rest.
    return ::_write(file, bytes, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
}
int closeFile(int file) { return ::_close(file); }
#else
// O_EXCL alone already refuses a link in the file's place; O_NOFOLLOW says so.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kNewFileMode = 0644;
int openNew(const char* path) { return ::open(path, kNewFileFlags, kNewFileMode); }
ssize_t writeSome(int file, const std::uint8_t* bytes, std::size_t count) { return ::write(file, bytes, count); }
int closeFile(int file) { return ::close(file); }
#endif

[[noreturn]] void cannotWrite(const fs::path& path, int error) {
    throw ImportError(&ImportTexts::cannotWriteFile, {pathForDisplay(path.string()), std::strerror(error)});
}

} // namespace

OutputFolder::OutputFolder(const std::string& folder, bool replace) : replace_(replace) {
    target_ = fs::path(folder).lexically_normal();
    // "out/" names the folder "out".
    if (!target_.has_filename() && target_.has_parent_path()) target_ = target_.parent_path();
    std::error_code error;
    // Looks at the link itself, so even a link that leads nowhere counts as existing.
    if (fs::exists(fs::symlink_status(target_, error)) && !replace) {
        throw ImportError(&ImportTexts::folderExists, {pathForDisplay(target_.string())});
    }
    if (target_.has_parent_path()) makeFolders(target_.parent_path().string());
    for (;;) {
        working_ = besideName(".import-");
        // Returns false without an error when a folder took the name after besideName() had tested
        // it; the loop then tries another.
        if (fs::create_directory(working_, error)) break;
        if (error) throw ImportError(&ImportTexts::cannotWriteFile, {pathForDisplay(working_.string()), error.message()});
    }
}

OutputFolder::~OutputFolder() {
    if (placed_) return;
    std::error_code ignored;
    fs::remove_all(working_, ignored);
}

// Stays in the target's parent, so that the renames do not cross file systems. For the target
// "out" and the prefix ".old-" a name looks like ".out.old-12345".
fs::path OutputFolder::besideName(const std::string& prefix) const {
    static std::mt19937 random{std::random_device{}()};
    std::error_code error;
    for (;;) {
        const fs::path candidate = target_.parent_path() / ("." + target_.filename().string() + prefix + std::to_string(random()));
        if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
    }
}

void OutputFolder::write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    const fs::path path = working_ / name;
    const int file = openNew(path.string().c_str());
    if (file < 0) cannotWrite(path, errno);
    for (std::size_t at = 0; at < bytes.size();) {
        // One call may take only part of the bytes, so the loop goes on from where it stopped.
        const auto written = writeSome(file, bytes.data() + at, bytes.size() - at);
        if (written <= 0) {
            // Saved first, because closing the file may change errno.
            const int error = errno;
            closeFile(file);
            cannotWrite(path, error);
        }
        at += static_cast<std::size_t>(written);
    }
    // Some file systems report a failed write only on closing, so this result counts too.
    if (closeFile(file) != 0) cannotWrite(path, errno);
}

void OutputFolder::putInPlace() {
    std::error_code error;
    const bool replacing = replace_ && fs::exists(fs::symlink_status(target_, error));
    // What was there moves aside first, and back when the new folder cannot take its place.
    const fs::path old = replacing ? besideName(".old-") : fs::path();
    if (replacing) fs::rename(target_, old, error);
    if (!error) fs::rename(working_, target_, error);
    if (error) {
        if (replacing) {
            std::error_code ignored;
            // Puts the former folder back under its name. `error` is left alone, because the
            // message below has to give the first failure.
            fs::rename(old, target_, ignored);
        }
        throw ImportError(&ImportTexts::cannotMoveFolder, {pathForDisplay(target_.string()), error.message()});
    }
    placed_ = true;
    // The new folder is already in place, so a failure to delete the old one does not fail the
    // import.
    if (replacing) fs::remove_all(old, error);
}

} // namespace morravix
