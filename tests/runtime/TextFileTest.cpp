/*
 * Checks how TextFile splits text into lines, counts them and reports failures, by opening real
 * files or bytes in memory and comparing what comes back. Reading goes through one shared loop,
 * which alternates seekEof and readLine until the end and then closes, so files and bytes are held
 * to the same rules. Failures are turned into plain numbers by a small helper that catches
 * IoError, which lets them be compared in tables. Files live in a TempFolder that has to outlast
 * the reads made from it.
 */
#include "runtime/TextFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TempFolder.h"
#include "runtime/Errors.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace morravix {
namespace {

using testing::TempFolder;
using Lines = std::vector<std::string>;

// Reads the open file the way the script loader does.
Lines readOpen(TextFile& file, std::vector<std::int32_t>* numbers = nullptr) {
    Lines lines;
    // seekEof moves past blanks, control codes and empty lines, so only lines with content are
    // collected. lineNumber is asked after readLine and gives the number of the line just read.
    while (!file.seekEof()) {
        lines.push_back(file.readLine());
        if (numbers != nullptr) numbers->push_back(file.lineNumber());
    }
    file.close();
    return lines;
}

Lines readAll(const std::string& path, std::vector<std::int32_t>* numbers = nullptr) {
    TextFile file;
    file.open(path);
    return readOpen(file, numbers);
}

Lines readBytes(std::string_view bytes) {
    TextFile file;
    file.openBytes(bytes);
    return readOpen(file);
}

struct LineCase {
    const char* name;
    std::string content;
    Lines lines;
};

TEST(TextFileTest, LineRules) {
    // The content is a std::string so that a case can hold NUL bytes; such a case passes its
    // length, because a bare literal would stop at the first NUL.
    const std::vector<LineCase> cases = {
        {"CR ends a line", "one\rtwo\r", {"one", "two"}},
        {"an LF after the CR belongs to it", "one\r\ntwo", {"one", "two"}},
        {"a lone LF ends a line", "one\ntwo\r\nthree", {"one", "two", "three"}},
        {"an LF before a CR ends a line of its own", "one\n\rtwo", {"one", "two"}},
        {"blank lines are skipped", "\r\n\r\n\r\none\r\r\n\r\ntwo", {"one", "two"}},
        {"leading blanks and control codes are skipped", " \t\x01\x1F[PtnDef]\r\n", {"[PtnDef]"}},
        {"trailing blanks stay", "[PtnDef] \t\r\n", {"[PtnDef] \t"}},
        {"Ctrl-Z ends the file mid-line", "one\r\ntw\x1Ao\r\nthree", {"one", "tw"}},
        {"Ctrl-Z first", "\x1A" "one", {}},
        {"Ctrl-Z after blanks", "one\r\n  \x1A  two", {"one"}},
        {"empty file", "", {}},
        {"blanks only", " \r\n\t\n ", {}},
        {"no line end at the end", "last", {"last"}},
        {"line feeds only, as Linux editors write", "\n\none\ntwo\n", {"one", "two"}},
        {"the three line ends mixed", "one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
        {"double-byte characters pass as they are", "\x83\x65\x83\x58\x83\x67\r\n", {"\x83\x65\x83\x58\x83\x67"}},
        {"a NUL before a line is a blank", std::string("\0\0x", 3), {"x"}},
    };
    const TempFolder folder;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(folder.write("case.txt", c.content)), c.lines);
        // Bytes in memory read the same.
        EXPECT_EQ(readBytes(c.content), c.lines);
    }
}

// Lengths around the reader's chunk, so that a line, its CR and its LF fall on every side
// of a chunk's end.
TEST(TextFileTest, LinesOfAnyLength) {
    const TempFolder folder;
    // With 16383 characters the CR is byte 16384 and its LF byte 16385; with 16384 characters the
    // CR itself is the first byte past that mark.
    for (const std::size_t length : {16382u, 16383u, 16384u, 16385u, 32767u, 100000u, 1000000u}) {
        SCOPED_TRACE(length);
        std::string line(length, 'x');
        // Distinct first and last characters make a character lost or doubled at either edge show
        // in the comparison.
        line[0] = 'a';
        line[length - 1] = 'z';
        EXPECT_EQ(readAll(folder.write("long.txt", line + "\r\n" + "next\r\n")), (Lines{line, "next"}));
        // Here Ctrl-Z directly follows the long line, so the line must come back whole and "after"
        // must not appear.
        EXPECT_EQ(readAll(folder.write("long-eof.txt", line + "\x1A" + "after")), (Lines{line}));
        EXPECT_EQ(readBytes(line + "\r\n" + "next\r\n"), (Lines{line, "next"}));
        EXPECT_EQ(readAll(folder.write("long-lf.txt", line + "\n" + "next\n")), (Lines{line, "next"}));
    }
}

TEST(TextFileTest, LineNumbersCountEveryLineEnd) {
    const TempFolder folder;
    std::vector<std::int32_t> numbers;
    const Lines lines = readAll(folder.write("numbers.txt", "\r\n\r\nfirst\r\n  \r\nsecond\nstill\rthird\r\n\n\n\rfourth\n\r\n"), &numbers);
    EXPECT_EQ(lines, (Lines{"first", "second", "still", "third", "fourth"}));
    // CR LF counts once; LF CR twice.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{3, 5, 6, 7, 11}));
}

TEST(TextFileTest, ReadingAtTheEndGivesEmptyLines) {
    const TempFolder folder;
    TextFile file;
    file.open(folder.write("one.txt", "one\r\n"));
    EXPECT_EQ(file.readLine(), "one");
    EXPECT_TRUE(file.seekEof());
    // Reading past the end is no error: it gives an empty string, and seekEof still answers true
    // afterwards.
    EXPECT_EQ(file.readLine(), "");
    EXPECT_TRUE(file.seekEof());
}

// Gives the code of the IoError that the action throws, or 0 if it returns normally. Exceptions of
// other types pass through and fail the test.
int ioCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const IoError& error) {
        return error.code();
    }
    return 0;
}

TEST(TextFileTest, OpenFailuresGiveTheRuntimeCodes) {
    const TempFolder folder;
    const std::string plain = folder.write("plain.txt", "x");
    struct Case {
        const char* name;
        std::string path;
        int code;
    };
    const std::vector<Case> cases = {
        {"missing file", folder.file("missing.txt"), 2},
        {"a folder", folder.file(""), 5},
        {"below a plain file", plain + "/inside.txt", 3},
#ifndef _WIN32
        // A pipe nothing writes to is not waited on, a device not read without end: refused
        // as a folder is.
        {"a pipe", folder.file("pipe.txt"), 5},
        {"a device", "/dev/zero", 5},
#endif
    };
#ifndef _WIN32
    // The index relies on the order of the table: the pipe must stay the fourth row. It has to
    // exist before the loop opens it, or that row would be a missing file.
    ASSERT_EQ(::mkfifo(cases[3].path.c_str(), 0600), 0);
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFile file;
        EXPECT_EQ(ioCodeOf([&] { file.open(c.path); }), c.code);
    }
}

#ifndef _WIN32
// The process may open no more files: the runtime's "too many open files".
TEST(TextFileTest, NoFreeFileHandleGivesCode4) {
    const TempFolder folder;
    const std::string path = folder.write("x.txt", "x");
    // The undefined-behaviour sanitizer needs a free descriptor the first time it checks an
    // object's type; catching an IoError once beforehand keeps it quiet under the limit.
    ASSERT_EQ(ioCodeOf([] { throw IoError(4); }), 4);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again.
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    TextFile file;
    // The code is kept and compared only after the limit is restored, so that a failing check
    // doesn't leave later tests without file handles.
    const int code = ioCodeOf([&] { file.open(path); });
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(code, 4);
}
#endif

TEST(TextFileTest, UseWithoutAnOpenFileIsAnIoError) {
    const TempFolder folder;
    TextFile file;
    // Before the first open, after a close and on a second close, the object is in the same state
    // and gives the same code, 103.
    EXPECT_EQ(ioCodeOf([&] { file.seekEof(); }), 103);
    EXPECT_EQ(ioCodeOf([&] { file.readLine(); }), 103);
    EXPECT_EQ(ioCodeOf([&] { file.close(); }), 103);
    file.open(folder.write("x.txt", "x"));
    file.close();
    EXPECT_EQ(ioCodeOf([&] { file.readLine(); }), 103);
    try {
        file.close();
        // Without this line a close that throws nothing would let the test pass, since the message
        // is compared only in the handler.
        ADD_FAILURE() << "a second close went through";
    } catch (const IoError& error) {
        EXPECT_EQ(error.message(), "I/O ｴﾗｰ (103)");
    }
}

TEST(TextFileTest, ReopeningStartsAfresh) {
    const TempFolder folder;
    TextFile file;
    file.open(folder.write("a.txt", "\r\r\ra\r"));
    // readLine by itself doesn't skip empty lines, so the first CR gives "". The file is left open
    // partway through, and the next open must drop both its unread text and its line count.
    EXPECT_EQ(file.readLine(), "");
    file.open(folder.write("b.txt", "b\r"));
    EXPECT_FALSE(file.seekEof());
    EXPECT_EQ(file.readLine(), "b");
    EXPECT_EQ(file.lineNumber(), 1);
    // From a file to bytes and back.
    file.openBytes("\r\nc\r");
    EXPECT_FALSE(file.seekEof());
    EXPECT_EQ(file.readLine(), "c");
    EXPECT_EQ(file.lineNumber(), 2);
    file.open(folder.file("b.txt"));
    EXPECT_EQ(file.readLine(), "b");
    file.close();
}

} // namespace
} // namespace morravix
