// A fresh folder on disk for script and frame files, removed at the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "BmpWriter.h"

namespace morravix::test {

class ScriptFolder {
public:
    ScriptFolder() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() / ("morravix-script-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~ScriptFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    // The native path of `relative` (written with "/") inside the folder.
    std::string path(std::string_view relative) const {
        return (root_ / std::filesystem::path(relative).make_preferred()).string();
    }
    std::string root() const { return root_.string(); }

    // Writes `bytes` exactly, creating sub-folders as needed; returns the native path.
    std::string write(std::string_view relative, std::string_view bytes) const {
        const std::string where = path(relative);
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        std::ofstream file(where, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return where;
    }
    std::string writeBmp(std::string_view relative, const RgbImage& image, BmpHeader header = BmpHeader::Info40) const {
        const std::string where = path(relative);
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        test::writeBmp(where, image, header);
        return where;
    }
    void makeFolder(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }

    // walk1.bmp to walk3.bmp: 4 x 4 green frames whose white top-left pixel is their key.
    void writeThreeFrames() const {
        for (const char* name : {"walk1.bmp", "walk2.bmp", "walk3.bmp"}) {
            RgbImage image = solidImage(4, 4, 0x00FF00);
            image.set(0, 0, 0xFFFFFF);
            writeBmp(name, image);
        }
    }

private:
    std::filesystem::path root_;
};

} // namespace morravix::test
