// Where no temporary can be made beside the settings file, it is rewritten in place: the
// file takes the new contents whole, longer or shorter than the old ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "runtime/IniFile.h"
#include "tests/support/TempFolder.h"

namespace morravix {
namespace {

using testing::readFile;
using testing::TempFolder;

// The writer names its temporary after the process.
int processId() {
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

TEST(SettingsRewrittenInPlace, TakesLongerAndShorterContentsWhole) {
    TempFolder folder;
    const std::string path = folder.write("morravix.ini", "[Morravix]\nSpeed=1\n\n[Other]\nkeep=1\n");
    // The temporary's name is taken by a folder, which stops root as well as a folder
    // without write access stops others.
    const std::string temporary = path + "." + std::to_string(processId()) + ".tmp";
    std::filesystem::create_directory(temporary);
    const IniFile ini(path);

    ini.writeInteger("Morravix", "Speed", 12345);
    EXPECT_EQ(readFile(path), "[Morravix]\nSpeed=12345\n\n[Other]\nkeep=1\n");
    ini.writeInteger("Morravix", "Speed", 2);
    EXPECT_EQ(readFile(path), "[Morravix]\nSpeed=2\n\n[Other]\nkeep=1\n");
    EXPECT_TRUE(std::filesystem::is_directory(temporary));
}

} // namespace
} // namespace morravix
