// A fresh folder under the system's temporary folder, removed with everything in it; with
// helpers that write files and frames into it.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/BmpWriter.h"

namespace morravix::testing {

// The line end the settings file gets when the program writes a new one.
#ifdef _WIN32
inline constexpr const char* kNativeLineEnd = "\r\n";
#else
inline constexpr const char* kNativeLineEnd = "\n";
#endif

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("morravix-") + (info != nullptr ? info->name() : "test") + "-" +
                                 std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
        root_ = std::filesystem::temp_directory_path() / sanitized(name);
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string root() const { return root_.string(); }
    // The native path of `relative` (written with "/") inside the folder.
    std::string file(std::string_view relative) const {
        return (root_ / std::filesystem::path(relative).make_preferred()).string();
    }

    // Writes `bytes` exactly, creating sub-folders as needed; returns the native path.
    std::string write(std::string_view relative, std::string_view bytes) const {
        const std::string where = prepared(relative);
        std::ofstream out(where, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return where;
    }
    std::string writeBmp(std::string_view relative, const RgbImage& image, BmpHeader header = BmpHeader::Info40) const {
        const std::string where = prepared(relative);
        writeBmpFile(where, image, header);
        return where;
    }
    void makeFolder(std::string_view relative) const { std::filesystem::create_directories(file(relative)); }

    // walk1.bmp to walk3.bmp: 4 x 4 green frames whose white top-left pixel is their key.
    void writeThreeFrames() const {
        for (const char* name : {"walk1.bmp", "walk2.bmp", "walk3.bmp"}) {
            RgbImage image = solidImage(4, 4, 0x00FF00);
            image.set(0, 0, 0xFFFFFF);
            writeBmp(name, image);
        }
    }

private:
    static std::string sanitized(std::string name) {
        for (char& c : name) {
            if (c == '/' || c == '\\' || c == ':') c = '_';
        }
        return name;
    }
    std::string prepared(std::string_view relative) const {
        const std::string where = file(relative);
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        return where;
    }

    std::filesystem::path root_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace morravix::testing
