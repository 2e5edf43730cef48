// Runs the built morravix-check on scripts on disk and reads what it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/StepLineTable.h"
#include "runtime/Bitmap.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"
#include "tools/check/Json.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace morravix {
namespace {

using testing::TempFolder;
using testing::solidImage;

struct ToolRun {
    std::string output;
    int exitCode = -1;
};

ToolRun runCheck(const std::string& arguments) {
    const std::string command = std::string("\"") + MORRAVIX_CHECK_TOOL + "\" script " + arguments;
#ifdef _WIN32
    std::FILE* pipe = ::_popen(("\"" + command + "\"").c_str(), "rb");
#else
    std::FILE* pipe = ::popen(command.c_str(), "r");
#endif
    ToolRun run;
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
#ifdef _WIN32
    run.exitCode = ::_pclose(pipe);
    // Standard output is text there: line ends come as CR LF.
    for (std::size_t at; (at = run.output.find("\r\n")) != std::string::npos;) run.output.erase(at, 1);
#else
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

TEST(ScriptCheck, ExampleScript) {
    TempFolder folder;
    folder.writeBmp("walk1.bmp", solidImage(6, 5, 0xFF0000));
    folder.writeBmp("walk2.bmp", solidImage(4, 4, 0x00FF00));
    folder.writeBmp("img/turn.bmp", solidImage(12, 10, 0x0000FF));
    const std::string script = folder.write("example.mvs",
                                            "Morravix sample script\r\n[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\nimg\\turn.bmp\r\n"
                                            "[/PtnDef]\r\n[ScriptDef]\r\n0-200\r\n1-200\r\n2-$190\r\n1-200\r\n[/ScriptDef]\r\n");
    const ToolRun run = runCheck("--json " + quoted(script));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "{\"PatternCount\":3,\"Width\":6,\"Height\":5,\"ScriptCount\":4,"
                          "\"Steps\":[[0,200],[1,200],[2,400],[1,200]],\"Error\":null,\"Notes\":[]}\n");
}

TEST(ScriptCheck, StepLineTable) {
    TempFolder folder;
    folder.writeThreeFrames();
    for (const testing::StepLineCase& c : testing::stepLineCases()) {
        SCOPED_TRACE(c.line);
        const std::string script = folder.write("steps.mvs", testing::stepLineScript(c.line));
        const ToolRun run = runCheck("--json " + quoted(script));
        EXPECT_EQ(run.exitCode, 0);
        const std::string head = "{\"PatternCount\":3,\"Width\":4,\"Height\":4,";
        if (c.valid) {
            EXPECT_EQ(run.output, head + "\"ScriptCount\":3,\"Steps\":[[0,100],[" + std::to_string(c.pattern) + "," +
                                      std::to_string(c.duration) + "],[1,100]],\"Error\":null,\"Notes\":[]}\n");
        } else {
            EXPECT_EQ(run.output, head + "\"ScriptCount\":1,\"Steps\":[[0,100]],\"Error\":null,\"Notes\":[{\"line\":" +
                                      std::to_string(testing::kStepLineNumber) + ",\"text\":" + jsonString(c.note) + "}]}\n");
        }
    }
}

TEST(ScriptCheck, NoScriptFile) {
    TempFolder folder;
    const ToolRun run = runCheck("--json " + quoted(folder.file("missing.mvs")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "{\"PatternCount\":0,\"Width\":64,\"Height\":64,\"ScriptCount\":0,\"Steps\":[],"
                          "\"Error\":null,\"Notes\":[]}\n");
}

TEST(ScriptCheck, ErrorIsReportedWithWhatWasLoaded) {
    TempFolder folder;
    folder.writeThreeFrames();
    folder.write("bad.bmp", "BM short");
    const std::string script =
        folder.write("bad.mvs", "[PtnDef]\r\nwalk1.bmp\r\n\r\nmissing.bmp\r\n[ScriptDef]\r\n0-5\r\n0-x\r\n[ScriptDef]\r\n0-7\r\n"
                                "[/ScriptDef]\r\n[PtnDef]\r\nbad.bmp\r\n");
    // The first part loads; the second holds a file too short for a bitmap header.
    ToolRun run = runCheck("--json " + quoted(script));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "{\"PatternCount\":1,\"Width\":4,\"Height\":4,\"ScriptCount\":1,\"Steps\":[[0,5]],\"Error\":null,"
                          "\"Notes\":[{\"line\":4,\"text\":\"frame file not found: missing.bmp\"},"
                          "{\"line\":7,\"text\":\"duration is not a positive number: 0-x\"}]}\n");

    const std::string broken = folder.write("broken.mvs", "[PtnDef]\r\nwalk1.bmp\r\nbad.bmp\r\n[ScriptDef]\r\n0-5\r\n");
    run = runCheck("--json " + quoted(broken));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "{\"PatternCount\":1,\"Width\":4,\"Height\":4,\"ScriptCount\":0,\"Steps\":[],\"Error\":" +
                              jsonString(kJapaneseTexts.streamReadError) + ",\"Notes\":[]}\n");

    // The plain report says the same in lines, in the user's language.
    run = runCheck(quoted(broken));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("フレーム: 1 個 (4 x 4)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("エラー: ｽﾄﾘｰﾑからの読み込みｴﾗｰ\n"), std::string::npos) << run.output;

    // In English the plain report changes; the JSON does not, for scripts that compare it.
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    run = runCheck(quoted(broken));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("frames: 1 of 4 x 4\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("error: Read error in the image data\n"), std::string::npos) << run.output;
    run = runCheck("--json " + quoted(broken));
    EXPECT_NE(run.output.find("\"Error\":" + jsonString("ｽﾄﾘｰﾑからの読み込みｴﾗｰ")), std::string::npos) << run.output;
    run = runCheck("--json " + quoted(script));
    EXPECT_NE(run.output.find("{\"line\":4,\"text\":\"frame file not found: missing.bmp\"}"), std::string::npos) << run.output;
}

TEST(ScriptCheck, PlainReportListsStepsAndNotes) {
    TempFolder folder;
    folder.writeThreeFrames();
    const std::string script = folder.write("plain.mvs", "[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\nnone.bmp\r\n[ScriptDef]\r\n1-20\r\n0-$10");
    ToolRun run = runCheck(quoted(script));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "ファイル: " + script + "\nフレーム: 2 個 (4 x 4)\nステップ: 2 個\n  1: フレーム 1 を 20 ms\n"
                          "  2: フレーム 0 を 16 ms\n4 行目: フレームのファイルが見つかりません: none.bmp\n"
                          "ファイルの末尾: スクリプト定義の途中でファイルが終わっています\n");

    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    run = runCheck(quoted(script));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "file: " + script + "\nframes: 2 of 4 x 4\nsteps: 2\n  1: frame 1 for 20 ms\n"
                          "  2: frame 0 for 16 ms\nline 4: frame file not found: none.bmp\n"
                          "end of file: file ends inside the script section\n");
}

TEST(ScriptCheck, FramesAreWrittenAsPng) {
    TempFolder folder;
    testing::RgbImage first = solidImage(3, 2, 0x102030);
    first.set(2, 1, 0xABCDEF);
    folder.writeBmp("first.bmp", first);
    folder.writeBmp("second.bmp", solidImage(6, 4, 0x445566));
    const std::string script = folder.write("frames.mvs", "[PtnDef]\r\nfirst.bmp\r\nsecond.bmp\r\n[/PtnDef]\r\n");
    const std::string out = folder.file("out");
    const ToolRun run = runCheck("--frames " + quoted(out) + " " + quoted(script));
    EXPECT_EQ(run.exitCode, 0);

    const Bitmap frame0 = loadImageFile(folder.file("out/frame-000.png"));
    ASSERT_EQ(frame0.width(), 3);
    ASSERT_EQ(frame0.height(), 2);
    EXPECT_EQ(frame0.pixel(0, 0) & kTransparentMark, kTransparentMark);
    EXPECT_EQ(frame0.pixel(1, 1) & kTransparentMark, kTransparentMark);
    EXPECT_EQ(frame0.pixel(2, 1), Pixel{0xABCDEF});
    const Bitmap frame1 = loadImageFile(folder.file("out/frame-001.png"));
    EXPECT_EQ(frame1.width(), 3);
    EXPECT_EQ(frame1.pixel(2, 1) & kTransparentMark, kTransparentMark);
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/frame-002.png")));
}

TEST(ScriptCheck, BadArguments) {
    TempFolder folder;
    const std::string script = quoted(folder.write("a.mvs", ""));
    for (const std::string& arguments : {std::string(), std::string("--json"), "--bogus " + script, script + " " + script,
                                         script + " --frames", std::string("--frames ") + script}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runCheck(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
    }
}

} // namespace
} // namespace morravix
