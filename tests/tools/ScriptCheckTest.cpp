// Runs the built morravix-check on scripts on disk and reads what it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/BmpWriter.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/StepLineTable.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ToolRun.h"
#include "runtime/Bitmap.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Texts.h"
#include "tools/check/Json.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace morravix {
namespace {

using testing::TempFolder;
using testing::solidImage;

using testing::ToolRun;

// The tool's script command; `runner` goes before it (another user's, say).
ToolRun runCheck(const std::string& arguments, const std::string& runner = "") {
    // The pieces are joined into one shell command line. Only the tool's path is quoted here, so
    // callers quote their own paths, may append a redirection such as 2>&1, and must end `runner`
    // with a space.
    return testing::runTool(runner + "\"" + MORRAVIX_CHECK_TOOL + "\" script " + arguments);
}

// Nothing inside the path is escaped, so it must hold no double quote.
std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// An exact comparison of the whole JSON line, so a changed key order or spacing fails too. The
// exit codes in these tests follow one scheme: 0 when the script loads without a note, 1 when
// there is a note or an error, 2 for bad arguments.
TEST(ScriptCheck, ExampleScript) {
    TempFolder folder;
    folder.writeBmp("walk1.bmp", solidImage(6, 5, 0xFF0000));
    folder.writeBmp("walk2.bmp", solidImage(6, 5, 0x00FF00));
    folder.writeBmp("img/turn.bmp", solidImage(6, 5, 0x0000FF));
    // The title line before [PtnDef] is passed over without a note, and the backslash in
    // img\turn.bmp has to find img/turn.bmp on any system. A duration with a dollar sign is
    // hexadecimal: $190 is 1 * 256 + 9 * 16 = 400 ms, the third step's value below.
    const std::string script = folder.write("example.mvs",
                                            "Morravix sample script\r\n[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\nimg\\turn.bmp\r\n"
                                            "[/PtnDef]\r\n[ScriptDef]\r\n0-200\r\n1-200\r\n2-$190\r\n1-200\r\n[/ScriptDef]\r\n");
    const ToolRun run = runCheck("--json " + quoted(script));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "{\"PatternCount\":3,\"Width\":6,\"Height\":5,\"ScriptCount\":4,"
                          "\"Steps\":[[0,200],[1,200],[2,400],[1,200]],\"Error\":null,\"Notes\":[]}\n");
}

// Each case's line stands between the steps 0-100 and 1-100. A valid line gives three steps. An
// invalid one ends the section where it stands, so the 1-100 after it is missing as well and only
// the first step remains, with one note.
TEST(ScriptCheck, StepLineTable) {
    TempFolder folder;
    folder.writeThreeFrames();
    for (const testing::StepLineCase& c : testing::stepLineCases()) {
        SCOPED_TRACE(c.line);
        // The same file is overwritten for each case, so the table's order does not matter.
        const std::string script = folder.write("steps.mvs", testing::stepLineScript(c.line));
        const ToolRun run = runCheck("--json " + quoted(script));
        EXPECT_EQ(run.exitCode, c.valid ? 0 : 1); // a step line cut short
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

// What the saver loads from no file, and a note that says why nothing was read.
TEST(ScriptCheck, NoScriptFile) {
    TempFolder folder;
    // The folder carries a script's extension, so it has to be recognised by its kind and not by
    // its name.
    folder.makeFolder("folder.mvs");
    struct Row {
        std::string path;
        Message note;
    };
    std::vector<Row> rows{
        {folder.file("missing.mvs"), Message(&Texts::noteNoFile, {folder.file("missing.mvs")})},
        {folder.file("folder.mvs"), Message(&Texts::noteIsFolder, {folder.file("folder.mvs")})},
    };
#ifndef _WIN32
    // Reading /dev/zero never reaches an end, so the tool must look at the file's type before it
    // reads, or this row would not finish.
    rows.push_back({"/dev/zero", Message(&Texts::noteNotRegularFile, {"/dev/zero"})});
    const std::string fifo = folder.file("fifo.mvs");
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing does
    // here. The type has to be checked before the open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    rows.push_back({fifo, Message(&Texts::noteNotRegularFile, {fifo})});
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // The JSON's notes are English whatever the language; the plain report follows it.
        ToolRun run = runCheck("--json " + quoted(row.path));
        EXPECT_EQ(run.exitCode, 1); // the saver loads nothing
        EXPECT_EQ(run.output, "{\"PatternCount\":0,\"Width\":64,\"Height\":64,\"ScriptCount\":0,\"Steps\":[],"
                              "\"Error\":null,\"Notes\":[{\"line\":0,\"text\":" +
                                  jsonString(row.note.text(Language::English)) + "}]}\n");
        run = runCheck(quoted(row.path));
        // The line breaks on both sides make sure the note stands on a line of its own, under the
        // general label used in place of a line number.
        EXPECT_NE(run.output.find("\n注記: " + row.note.text(Language::Japanese) + "\n"), std::string::npos) << run.output;
    }
}

// Sets two failures side by side. A missing frame file leaves a note and the step section is still
// read; a frame file that exists but cannot be read sets Error and ends the load, with the frames
// before it kept.
TEST(ScriptCheck, ErrorIsReportedWithWhatWasLoaded) {
    TempFolder folder;
    folder.writeThreeFrames();
    folder.write("bad.bmp", "BM short");
    const std::string script =
        folder.write("bad.mvs", "[PtnDef]\r\nwalk1.bmp\r\n\r\nmissing.bmp\r\n[ScriptDef]\r\n0-5\r\n0-x\r\n[ScriptDef]\r\n0-7\r\n"
                                "[/ScriptDef]\r\n[PtnDef]\r\nbad.bmp\r\n");
    // The first part loads; the second holds a file too short for a bitmap header.
    ToolRun run = runCheck("--json " + quoted(script));
    EXPECT_EQ(run.exitCode, 1); // a frame that does not load
    EXPECT_EQ(run.output, "{\"PatternCount\":1,\"Width\":4,\"Height\":4,\"ScriptCount\":1,\"Steps\":[[0,5]],\"Error\":null,"
                          "\"Notes\":[{\"line\":4,\"text\":\"frame file not found: missing.bmp\"},"
                          "{\"line\":7,\"text\":\"duration is not a positive number: 0-x\"}]}\n");

    const std::string broken = folder.write("broken.mvs", "[PtnDef]\r\nwalk1.bmp\r\nbad.bmp\r\n[ScriptDef]\r\n0-5\r\n");
    run = runCheck("--json " + quoted(broken));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "{\"PatternCount\":1,\"Width\":4,\"Height\":4,\"ScriptCount\":0,\"Steps\":[],\"Error\":" +
                              jsonString(kJapaneseTexts.streamReadError) + ",\"Notes\":[{\"line\":3,\"text\":" +
                              jsonString(Message(&Texts::noteFrameError, {"bad.bmp"}).text(Language::English)) + "}]}\n");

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
    // Still under MORRAVIX_LANG=en: the Error value must stay Japanese here, unlike the plain
    // report just above.
    run = runCheck("--json " + quoted(broken));
    EXPECT_NE(run.output.find("\"Error\":" + jsonString("ｽﾄﾘｰﾑからの読み込みｴﾗｰ")), std::string::npos) << run.output;
    run = runCheck("--json " + quoted(script));
    EXPECT_NE(run.output.find("{\"line\":4,\"text\":\"frame file not found: missing.bmp\"}"), std::string::npos) << run.output;
}

TEST(ScriptCheck, PlainReportListsStepsAndNotes) {
    TempFolder folder;
    folder.writeThreeFrames();
    // The text stops right after 0-$10, with no line break and no closing marker. That last step
    // must still count, as 16 ms (hexadecimal 10), and the early end is noted as belonging to the
    // end of the file. Steps are listed from 1, frames from 0.
    const std::string script = folder.write("plain.mvs", "[PtnDef]\r\nwalk1.bmp\r\nwalk2.bmp\r\nnone.bmp\r\n[ScriptDef]\r\n1-20\r\n0-$10");
    ToolRun run = runCheck(quoted(script));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "ファイル: " + script + "\nフレーム: 2 個 (4 x 4)\nステップ: 2 個\n  1: フレーム 1 を 20 ms\n"
                          "  2: フレーム 0 を 16 ms\n4 行目: フレームのファイルが見つかりません: none.bmp\n"
                          "ファイルの末尾: スクリプト定義の途中でファイルが終わっています\n");

    // The tool inherits this process's environment, so the runs after this line report in English.
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    run = runCheck(quoted(script));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "file: " + script + "\nframes: 2 of 4 x 4\nsteps: 2\n  1: frame 1 for 20 ms\n"
                          "  2: frame 0 for 16 ms\nline 4: frame file not found: none.bmp\n"
                          "end of file: file ends inside the script section\n");
}

#ifndef _WIN32
// A script folder from Japanese Windows whose names were converted to UTF-8 when copied,
// asked for by its Shift-JIS name: found, and named as text.
TEST(ScriptCheck, AScriptFoundInTheOtherEncodingIsNamed) {
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    TempFolder folder;
    folder.writeBmp("\xE8\xA1\xA8/walk1.bmp", solidImage(4, 4, 0xFF0000)); // 表/walk1.bmp
    const std::string script = folder.write("\xE8\xA1\xA8/walk.mvs", "[PtnDef]\r\nwalk1.bmp\r\n[/PtnDef]\r\n");
    // The bytes 95 5C are the same character in Shift-JIS. The second byte equals an ASCII
    // backslash, so replacing backslashes byte by byte would split the name. It also passes
    // through the shell's double quotes unchanged, as a backslash before a slash escapes nothing
    // there.
    const std::string asked = folder.file("\x95\x5C/walk.mvs");
    const ToolRun run = runCheck(quoted(asked));
    EXPECT_EQ(run.exitCode, 1); // notes: the name converted, no [ScriptDef] line
    // Both the file line and the note give the UTF-8 path that exists on disk, not the bytes asked
    // for. The frame count of 1 shows that walk1.bmp was found beside the script under that name.
    EXPECT_EQ(run.output, "file: " + script + "\nframes: 1 of 4 x 4\nsteps: 0\n"
                          "note: the script was found under its name in the other encoding (Shift-JIS or UTF-8): " +
                              script + "\nend of file: no [ScriptDef] line\n");
}
#endif

TEST(ScriptCheck, FramesAreWrittenAsPng) {
    TempFolder folder;
    testing::RgbImage first = solidImage(3, 2, 0x102030);
    // The last pixel alone differs from the rest, so the frame read back shows both a pixel marked
    // transparent and one that keeps its colour.
    first.set(2, 1, 0xABCDEF);
    folder.writeBmp("first.bmp", first);
    folder.writeBmp("second.bmp", solidImage(6, 4, 0x445566));
    const std::string script = folder.write("frames.mvs", "[PtnDef]\r\nfirst.bmp\r\nsecond.bmp\r\n[/PtnDef]\r\n");
    const std::string out = folder.file("out");
    // The folder out does not exist yet; the tool has to make it before it writes the frames.
    const ToolRun run = runCheck("--frames " + quoted(out) + " " + quoted(script));
    EXPECT_EQ(run.exitCode, 1); // the second frame is stretched

    const Bitmap frame0 = loadImageFile(folder.file("out/frame-000.png"));
    ASSERT_EQ(frame0.width(), 3);
    ASSERT_EQ(frame0.height(), 2);
    EXPECT_EQ(frame0.pixel(0, 0) & kTransparentMark, kTransparentMark);
    EXPECT_EQ(frame0.pixel(1, 1) & kTransparentMark, kTransparentMark);
    EXPECT_EQ(frame0.pixel(2, 1), Pixel{0xABCDEF});
    // The 6 x 4 picture takes the first frame's 3 x 2 size. It has one colour throughout, so its
    // last pixel is marked transparent, unlike the last pixel of frame 0.
    const Bitmap frame1 = loadImageFile(folder.file("out/frame-001.png"));
    EXPECT_EQ(frame1.width(), 3);
    EXPECT_EQ(frame1.pixel(2, 1) & kTransparentMark, kTransparentMark);
    // Numbering starts at 000, so two frames end at 001.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/frame-002.png")));
}

TEST(ScriptCheck, AFramesFolderThatCannotBeMadeIsNamed) {
    TempFolder folder;
    folder.writeThreeFrames();
    const std::string script = folder.write("a.mvs", "[PtnDef]\r\nwalk1.bmp\r\n");
    // walk1.bmp is a regular file, so no folder can be made below it whatever rights the user has.
    // A folder refused by its permissions would not fail for root.
    const std::string below = folder.file("walk1.bmp") + "/frames";
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    // The message goes to the error stream, which the captured output holds only with this
    // redirection.
    const ToolRun run = runCheck("--frames " + quoted(below) + " " + quoted(script) + " 2>&1");
    EXPECT_EQ(run.exitCode, 1);
    // The check stops after the colon because the reason that follows is the system's own wording.
    EXPECT_NE(run.output.find("morravix-check: cannot make the folder " + below + ": "), std::string::npos) << run.output;
}

#ifndef _WIN32
// A link where a frame goes, into a file of the user's, is replaced by the frame, never
// followed. Another user's pre-made frames folder holding such a link is refused, named:
// root makes it, open to all, and the tool runs as the unprivileged user 65534.
TEST(ScriptCheck, FramesGoThroughNoLinkAndIntoNoOtherUsersFolder) {
    TempFolder folder;
    folder.writeThreeFrames();
    const std::string script = folder.write("a.mvs", "[PtnDef]\r\nwalk1.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-10\r\n[/ScriptDef]\r\n");
    const std::string victim = folder.write("victim.txt", "keep me");
    const std::string frames = folder.file("frames");
    std::filesystem::create_directory(frames);
    const std::string first = frames + "/frame-000.png";
    // The link has the exact name of the first frame. A writer that simply opened that name would
    // put the PNG into victim.txt.
    std::filesystem::create_symlink(victim, first);
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    ToolRun run = runCheck("--frames " + quoted(frames) + " " + quoted(script) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(std::filesystem::is_symlink(first));
    EXPECT_EQ(loadImageFile(first).width(), 4);
    EXPECT_EQ(testing::readFile(victim), "keep me");

    // Changing owners and switching users both need root. The part above has already been checked
    // when the test is skipped here.
    if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    const std::string victimHome = folder.file("victim-home");
    std::filesystem::create_directory(victimHome);
    const std::string victimFile = folder.write("victim-home/.bashrc", "keep me");
    // The second user must own the link's target. Otherwise the system itself would refuse the
    // write, and the file would stay intact even if the tool followed the link.
    ASSERT_EQ(::chown(victimHome.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(victimFile.c_str(), 65534, 65534), 0);
    std::filesystem::remove(first);
    std::filesystem::create_symlink(victimFile, first);
    // The folder stays root's but anyone may write in it, so file permissions do not stop the
    // tool. Only the owner check in makeFolders can, where user 0 owns the folder and 65534 is
    // running.
    ASSERT_EQ(::chmod(frames.c_str(), 0777), 0);
    // The supplementary groups are dropped as well, so the tool keeps no access through root's
    // groups.
    const std::string asOtherUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    run = runCheck("--frames " + quoted(frames) + " " + quoted(script) + " 2>&1", asOtherUser);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("morravix-check: the folder " + frames + " belongs to another user"), std::string::npos)
        << run.output;
    // The link is still in place, so the refusal came before any frame was written.
    EXPECT_TRUE(std::filesystem::is_symlink(first));
    EXPECT_EQ(testing::readFile(victimFile), "keep me");
}

struct MeasuredRun {
    std::string output;
    // Stays -1 when the pipe cannot be made or a signal ends the tool, which matches neither exit
    // code the table expects.
    int exitCode = -1;
    // Linux gives ru_maxrss in kilobytes.
    long peakKilobytes = 0;
};

// The tool on `script`, with the peak resident size of its process.
MeasuredRun runCheckMeasured(const std::string& script) {
    // The tool is started directly and not through a shell, so that the usage collected is its own
    // and not a shell's.
    MeasuredRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const pid_t child = ::fork();
    // The child makes the pipe its standard output and closes both original ends. If the tool
    // cannot be started it leaves by _exit, which skips the exit handlers and buffered output
    // copied from the test process.
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl(MORRAVIX_CHECK_TOOL, MORRAVIX_CHECK_TOOL, "script", "--json", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    // Reading comes before waiting, because a report larger than the pipe's buffer would block the
    // tool while the test waited for it. The loop ends only when no write end is open, which is
    // why the parent closed its own first.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest of the children so far, and a hungry row would hide the figures of the rows after
    // it.
    if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// A row becomes one script of 100 frame lines, so a small frame can set the size before the large
// ones arrive.
struct BudgetRow {
    const char* name;
    std::string first; // the first frame file, then 99 lines naming `rest`
    std::string rest;
    std::string head;  // the report's beginning
    std::string note;  // the frame section's note; none when it closed at its marker
};

// Frame files that claim huge pictures in a few bytes load in bounded memory with a note;
// strips of 100 valid frames load whole. (Their times are measured in docs/reliability.md.)
TEST(ScriptCheck, StripBudgetTable) {
    TempFolder folder;
    folder.writeThreeFrames();
    const std::vector<std::uint8_t> rle = testing::uniformRleBmpBytes(8192, 8192, 0xFF0000);
    folder.write("rle.bmp", std::string(rle.begin(), rle.end()));
    std::filesystem::copy_file(std::string(MORRAVIX_TEST_DATA) + "/bomb-8000x8000.png", folder.file("bomb.png"));
    folder.writeBmp("500.bmp", solidImage(500, 500, 0x336699));
    folder.writeBmp("1024.bmp", solidImage(1024, 1024, 0x996633));
    // Both notes come from one limit of 104857600 pixels. The 4 x 4 walk1.bmp takes 16 and the
    // first bomb.png 64000000, which leaves 40857584, too few for the second; with rle.bmp,
    // 67108864 are taken and 37748720 left. So two frames load, both kept at 4 x 4. The last row
    // uses 100 * 1048576 pixels, exactly the limit, and must still load whole.
    const std::vector<BudgetRow> rows{
        {"png bomb", "walk1.bmp", "bomb.png", "{\"PatternCount\":2,\"Width\":4,\"Height\":4,",
         "frame work limit reached: bomb.png is 8000 x 8000, more than the 40857584 pixels left to decode"},
        {"rle bomb", "walk1.bmp", "rle.bmp", "{\"PatternCount\":2,\"Width\":4,\"Height\":4,",
         "frame work limit reached: rle.bmp is 8192 x 8192, more than the 37748720 pixels left to decode"},
        {"100 x 500 x 500", "500.bmp", "500.bmp", "{\"PatternCount\":100,\"Width\":500,\"Height\":500,", ""},
        {"100 x 1024 x 1024", "1024.bmp", "1024.bmp", "{\"PatternCount\":100,\"Width\":1024,\"Height\":1024,", ""},
    };
    for (const BudgetRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "[PtnDef]\r\n" + row.first + "\r\n";
        // The same file is charged again for each line that names it; that is how the second bomb
        // comes to exceed what is left.
        for (int i = 0; i < 99; ++i) text += row.rest + "\r\n";
        // The step shows frame 1, which every row loads. It also proves that the step section is
        // read after the frame section was cut short by the limit.
        text += "[/PtnDef]\r\n[ScriptDef]\r\n1-100\r\n[/ScriptDef]\r\n";
        const MeasuredRun run = runCheckMeasured(folder.write("budget.mvs", text));
        EXPECT_EQ(run.exitCode, row.note.empty() ? 0 : 1);
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(run.output.rfind(row.head, 0), 0u) << run.output;
        EXPECT_NE(run.output.find(row.note.empty() ? "\"Notes\":[]" : jsonString(row.note)), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"Steps\":[[1,100]]"), std::string::npos) << run.output;
#if !defined(MORRAVIX_ADDRESS_SANITIZER)
        // The sanitizer's own memory would count too.
        EXPECT_LT(run.peakKilobytes, 600 * 1000) << run.output;
#endif
    }
}
#endif

// A Linux editor's script loads as it reads; one with no frame says so without a size.
TEST(ScriptCheck, LineFeedScriptsAndNoFrames) {
    const testing::ScopedEnvironment english("MORRAVIX_LANG", "en");
    TempFolder folder;
    folder.writeThreeFrames();
    const std::string lf = folder.write("lf.mvs", "[PtnDef]\nwalk1.bmp\n[/PtnDef]\n[ScriptDef]\n0-100\n[/ScriptDef]\n");
    ToolRun run = runCheck("--json " + quoted(lf));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "{\"PatternCount\":1,\"Width\":4,\"Height\":4,\"ScriptCount\":1,\"Steps\":[[0,100]],"
                          "\"Error\":null,\"Notes\":[]}\n");

    // Empty sections are valid: no note and exit code 0. The plain report leaves the size out,
    // while the JSON keeps its keys and gives 64 x 64.
    const std::string none = folder.write("none.mvs", "[PtnDef]\n[/PtnDef]\n[ScriptDef]\n[/ScriptDef]\n");
    run = runCheck(quoted(none));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "file: " + none + "\nframes: 0\nsteps: 0\n");
    run = runCheck("--json " + quoted(none));
    EXPECT_EQ(run.output, "{\"PatternCount\":0,\"Width\":64,\"Height\":64,\"ScriptCount\":0,\"Steps\":[],"
                          "\"Error\":null,\"Notes\":[]}\n");
}

TEST(ScriptCheck, BadArguments) {
    TempFolder folder;
    // The script exists, so each refusal below comes from the arguments alone.
    const std::string script = quoted(folder.write("a.mvs", ""));
    // In order: nothing at all, an option without a script, an unknown option, two scripts,
    // --frames with no folder after it, and --frames taking the script as its folder so that no
    // script is left.
    for (const std::string& arguments : {std::string(), std::string("--json"), "--bogus " + script, script + " " + script,
                                         script + " --frames", std::string("--frames ") + script}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runCheck(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // Without 2>&1 only standard output is captured; it must stay empty, so that a program
        // reading the JSON gets no stray text.
        EXPECT_EQ(run.output, "");
    }
}

} // namespace
} // namespace morravix
