// The figure folder, made whole or not at all: its files go into a new folder beside it,
// which takes the folder's name only once every file is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace morravix {

class OutputFolder {
public:
    // A new, empty working folder beside `folder`, whose parents are made where missing.
    // Raises an ImportError when `folder` exists (as anything, a link too) and `replace`
    // is false.
    OutputFolder(const std::string& folder, bool replace);
    // Removes the working folder unless it was put in place.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Writes a new file of the folder; never through a link, never over a file.
    void write(const std::string& name, std::span<const std::uint8_t> bytes) const;
    // Gives the working folder the folder's name, replacing what was there.
    void putInPlace();

    // The folder's path, and a file in it.
    std::string path() const { return target_.string(); }
    std::string pathOf(const std::string& name) const { return (target_ / name).string(); }

private:
    // A name beside the folder that nothing has, starting with `prefix`.
    std::filesystem::path besideName(const std::string& prefix) const;

    std::filesystem::path target_;
    std::filesystem::path working_;
    bool replace_ = false;
    bool placed_ = false;
};

} // namespace morravix
