// morravix-import: a figure folder from an animation an author already has, checked as
// morravix-check checks a script.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "tools/check/ScriptReport.h"
#include "tools/import/FigureFiles.h"
#include "tools/import/ImportTexts.h"
#include "tools/import/OutputFolder.h"
#include "tools/import/Sources.h"

namespace morravix {

namespace {

// Kept apart from 1, which stands for a failed import or for a finished one whose check had
// something to report.
constexpr int kUsageExit = 2;
// Larger sources are refused before they are read.
constexpr std::uintmax_t kMaxSourceBytes = std::uintmax_t{256} << 20;
// Allows at most 100 * 100 = 10000 cells, the same number as FrameCollector::kMaxSourceFrames.
constexpr std::int32_t kMaxGridSide = 100;
constexpr std::int32_t kMaxScale = 16;
constexpr std::int32_t kMaxFrameMs = 100000;
constexpr std::size_t kMaxNameLength = 100;

// name and grid are optional because leaving them out matters: without a name one is made from the
// source, and a grid that was given, even 1x1, is refused for anything but a PNG.
struct Arguments {
    std::string source;
    std::string out;
    std::optional<std::string> name;
    std::optional<Size> grid;
    ImportOptions options;
    bool json = false;
    bool force = false;
};

// A usage error: its text, or the usage itself when empty.
struct UsageError {
    std::string text;
};

// Succeeds only when the whole text is one number in range. from_chars takes no leading space or
// plus sign, the check of `end` refuses "12px", and a number too large for 32 bits comes back as
// an error instead of wrapping.
std::optional<std::int32_t> wholeNumber(std::string_view text, std::int32_t low, std::int32_t high) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// "8x4" gives 8 columns and 4 rows. Only the first 'x' splits the text, so "8x4x2" leaves "4x2"
// for the rows, which wholeNumber() refuses, as it does the empty side of "x4".
std::optional<Size> grid(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto columns = wholeNumber(text.substr(0, x), 1, kMaxGridSide);
    const auto rows = wholeNumber(text.substr(x + 1), 1, kMaxGridSide);
    if (!columns || !rows) return std::nullopt;
    return Size{*columns, *rows};
}

// Spelled out as ranges because isalnum() depends on the locale. No path separator passes, so a
// name stays a single path component.
bool nameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// A name the frame lines keep as written on either system: plain ASCII, no trailing dot,
// which Windows would drop.
bool goodName(const std::string& name) {
    // The emptiness test has to come first, since back() on an empty string is undefined.
    return !name.empty() && name.size() <= kMaxNameLength && std::ranges::all_of(name, nameCharacter) && name.back() != '.';
}

// The source's own name, made a good one.
std::string nameFromSource(const std::string& source) {
    // Cutting by bytes may split a multi-byte character, but each byte outside the allowed set
    // becomes '_' anyway. "my cat.v2.gif" becomes "my_cat.v2".
    std::string name = std::filesystem::path(source).stem().string().substr(0, kMaxNameLength);
    for (char& c : name) c = nameCharacter(c) ? c : '_';
    while (!name.empty() && name.back() == '.') name.pop_back();
    // A name made only of dots has nothing left by now, and goodName() would refuse an empty one.
    return name.empty() ? "figure" : name;
}

Arguments parse(const std::vector<std::string>& args) {
    Arguments parsed;
    bool haveSource = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` on to the value, so the error texts below can quote it as args[i], while `arg`
        // still refers to the option. The value is taken as it stands: after "--out --json" the
        // folder is called "--json".
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{importText(&ImportTexts::optionNeedsValue, {arg})};
            return args[++i];
        };
        if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--force") {
            parsed.force = true;
        } else if (arg == "--out") {
            parsed.out = value();
        } else if (arg == "--name") {
            parsed.name = value();
            if (!goodName(*parsed.name)) throw UsageError{importText(&ImportTexts::badName, {*parsed.name})};
        } else if (arg == "--grid") {
            parsed.grid = grid(value());
            if (!parsed.grid) throw UsageError{importText(&ImportTexts::badGrid, {args[i]})};
        } else if (arg == "--frame-ms") {
            const auto ms = wholeNumber(value(), 1, kMaxFrameMs);
            if (!ms) throw UsageError{importText(&ImportTexts::badFrameMs, {args[i]})};
            parsed.options.frameMs = *ms;
        } else if (arg == "--scale") {
            const auto scale = wholeNumber(value(), 1, kMaxScale);
            if (!scale) throw UsageError{importText(&ImportTexts::badScale, {args[i]})};
            parsed.options.scale = *scale;
        } else if (arg.size() > 1 && arg.front() == '-') {
            // A lone "-" is not caught here and counts as the source's name.
            throw UsageError{importText(&ImportTexts::unknownOption, {arg})};
        } else if (haveSource || arg.empty()) {
            // A second source or an empty argument gets the bare usage, with no message before it.
            throw UsageError{};
        } else {
            parsed.source = arg;
            haveSource = true;
        }
    }
    // Checked at the end because options and source may come in any order. This also catches an
    // --out whose value is empty.
    if (!haveSource || parsed.out.empty()) throw UsageError{};
    return parsed;
}

std::vector<std::uint8_t> readSource(const std::string& path) {
    const std::string shown = pathForDisplay(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw ImportError(&ImportTexts::cannotRead, {shown, error.message()});
    if (size > kMaxSourceBytes) throw ImportError(&ImportTexts::sourceTooLarge, {shown, std::to_string(kMaxSourceBytes)});
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw ImportError(&ImportTexts::cannotRead, {shown, std::strerror(errno)});
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file that shrank after its size was taken ends early without setting errno, so a fixed
    // reason is given instead of a stale one.
    if (got != bytes.size()) throw ImportError(&ImportTexts::cannotRead, {shown, std::strerror(EIO)});
    return bytes;
}

// Composes the source's frames; the notes on what was left out go to `notes`.
void readFrames(const Arguments& arguments, FrameCollector& frames, std::vector<std::string>& notes) {
    const std::vector<std::uint8_t> bytes = readSource(arguments.source);
    const std::string shown = pathForDisplay(arguments.source);
    const SourceFormat format = sourceFormat(bytes);
    // The format comes from the bytes, not from the file's extension, so this usage error can only
    // be found once the source has been read.
    if (arguments.grid && format != SourceFormat::Png) throw UsageError{importText(&ImportTexts::gridNeedsPng)};
    switch (format) {
    case SourceFormat::Gif:
#ifdef MORRAVIX_IMPORT_GIF
        readGif(bytes, shown, frames);
        break;
#else
        throw ImportError(&ImportTexts::formatNotInThisBuild, {shown, "GIF"});
#endif
    case SourceFormat::Webp:
#ifdef MORRAVIX_IMPORT_WEBP
        readWebp(bytes, shown, frames);
        break;
#else
        throw ImportError(&ImportTexts::formatNotInThisBuild, {shown, "WebP"});
#endif
    case SourceFormat::Png:
        // Without --grid the whole picture is a single cell, and so a single frame.
        if (const std::int32_t empty = readSheet(bytes, shown, arguments.grid.value_or(Size{1, 1}), frames); empty > 0) {
            notes.push_back(importText(&ImportTexts::noteEmptyCells, {std::to_string(empty)}));
        }
        break;
    case SourceFormat::Unknown: throw ImportError(&ImportTexts::unknownFormat, {shown});
    }
    const auto kept = static_cast<std::int64_t>(frames.frames().size());
    // True when the collector merged frames: 300 source frames thinned to 100 are reported as
    // those two numbers.
    if (frames.sourceFrames() > kept) {
        notes.push_back(importText(&ImportTexts::noteSampled, {std::to_string(frames.sourceFrames()), std::to_string(kept)}));
    }
}

int run(const Arguments& arguments) {
    const std::string name = arguments.name.value_or(nameFromSource(arguments.source));
    // Made first, so that an existing folder is refused before anything is decoded.
    OutputFolder folder(arguments.out, arguments.force);
    FrameCollector frames(arguments.options);
    std::vector<std::string> notes;
    readFrames(arguments, frames, notes);
    // Files go into the working folder one by one. If anything throws before putInPlace(), the
    // destructor of `folder` removes them and the target stays as it was.
    const bool bordered = writeFigure(frames, name, [&](const std::string& file, std::span<const std::uint8_t> bytes) {
        folder.write(file, bytes);
    });
    folder.putInPlace();
    if (bordered) notes.push_back(importText(&ImportTexts::noteBorder));

    const std::string script = folder.pathOf(name + ".mvs");
    // The JSON alone goes to standard output, for the scripts that read it.
    std::FILE* toldTo = arguments.json ? stderr : stdout;
    for (const std::string& note : notes) std::fprintf(toldTo, "%s\n", note.c_str());
    std::fprintf(toldTo, "%s\n", importText(&ImportTexts::wrote, {pathForDisplay(script)}).c_str());
    // Pushes the notes out before the report, so the two appear in that order.
    std::fflush(toldTo);

    // Runs on the script in its final place. Whatever it reports, the folder stays; only the exit
    // code changes.
    const ScriptReport report = checkScript(script);
    if (arguments.json) {
        printJson(report);
    } else {
        printText(script, report);
    }
    return report.error || report.pathNote || !report.notes.empty() ? 1 : 0;
}

} // namespace

} // namespace morravix

int main(int argc, char** argv) {
    using namespace morravix;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the sole argument. Next to others, parse() refuses it as an unknown
    // option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(std::string(importTexts().usage).c_str(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("morravix-import %s\n", MORRAVIX_VERSION);
        return 0;
    }
    // The exceptions are caught here, so the stack is unwound and the unfinished working folder
    // removed before a message is printed. Usage errors return their own code; the other handlers
    // fall through to the 1 at the end.
    try {
        return run(parse(args));
    } catch (const UsageError& error) {
        if (!error.text.empty()) std::fprintf(stderr, "morravix-import: %s\n", error.text.c_str());
        std::fputs(std::string(importTexts().usage).c_str(), stderr);
        return kUsageExit;
    } catch (const ImportError& error) {
        std::fprintf(stderr, "morravix-import: %s\n", error.text().c_str());
    } catch (const Error& error) {
        std::fprintf(stderr, "morravix-import: %s\n", error.message().c_str());
    } catch (const std::exception& error) {
        // Anything else the library raises (memory).
        std::fprintf(stderr, "morravix-import: %s\n", error.what());
    }
    return 1;
}
