// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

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
        path_ = std::filesystem::temp_directory_path() / sanitized(name);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of `name` inside the folder, as the platform's narrow string.
    std::string file(std::string_view name) const { return (path_ / std::string(name)).string(); }
    std::string path() const { return path_.string(); }

    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string target = file(name);
        std::ofstream out(target, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return target;
    }

private:
    static std::string sanitized(std::string name) {
        for (char& c : name) {
            if (c == '/' || c == '\\' || c == ':') c = '_';
        }
        return name;
    }

    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace morravix::testing
