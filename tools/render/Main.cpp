// morravix-render: the saver itself, creation included, on the headless backend over a
// given desktop image, with a virtual clock, writing what the window shows.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "tools/Folders.h"
#include "tools/ToolTexts.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderRun.h"
#include "tools/render/Trace.h"
#ifdef MORRAVIX_RENDER_WEBP
#include "tools/render/WebpAnimation.h"
#endif

namespace morravix::render {

namespace {

constexpr int kBadArguments = 2;
constexpr int kLoadFailed = 1;

std::string framePath(const std::string& folder, std::int64_t tick) {
    char name[32];
    std::snprintf(name, sizeof name, "tick-%06lld.png", static_cast<long long>(tick));
    return (std::filesystem::path(folder) / name).string();
}

int render(const RenderOptions& options) {
    if (options.frames) makeFolders(*options.frames);
    std::optional<TraceDigest> digest;
    if (options.digest) digest.emplace(*options.digest, options.ticks);
#ifdef MORRAVIX_RENDER_WEBP
    std::optional<WebpAnimation> animation;
#endif
    const RunOutcome outcome = runSaver(options, [&](const TickView& view) {
        if (options.trace) std::cout << traceLine(view.tick, view.state) << '\n';
        if (digest) digest->add(view);
        if (view.tick % options.every != 0) return;
        if (options.frames) savePng(framePath(*options.frames, view.tick), view.window);
#ifdef MORRAVIX_RENDER_WEBP
        if (options.animate) {
            // The run at the pace the settings give: each frame stands for `every` ticks.
            if (!animation) animation.emplace(Size{view.window.width(), view.window.height()}, view.intervalMs * options.every);
            animation->add(view.window);
        }
#endif
    });
    if (!outcome.error.empty()) {
        std::cerr << "morravix-render: " << outcome.error << '\n';
        return kLoadFailed;
    }
    if (digest) std::cout << digest->text();
#ifdef MORRAVIX_RENDER_WEBP
    if (animation) animation->save(*options.out);
#endif
    if (options.out && !options.animate) savePng(*options.out, outcome.window);
    // Standard output may carry the trace; the note of what was written goes beside it then.
    std::ostream& report = options.trace || options.digest ? std::cerr : std::cout;
    for (const std::optional<std::string>& written : {options.out, options.frames}) {
        if (written) report << Message(&ToolTexts::renderWrote, {pathForDisplay(*written)}).text() << '\n';
    }
    return 0;
}

} // namespace

} // namespace morravix::render

int main(int argc, char** argv) {
#ifdef _WIN32
    // Libraries the system loads by name come from System32, never from the tool's folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
#endif
    using namespace morravix;
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc < 2) {
        std::cerr << toolTexts().renderUsage;
        return render::kBadArguments;
    }
    if (first == "--help" || first == "-h") {
        std::cout << toolTexts().renderUsage;
        return 0;
    }
    if (first == "--version") {
        std::cout << "morravix-render " << MORRAVIX_VERSION << '\n';
        return 0;
    }
    // An installed copy brings its sample desktop along.
    const std::string samples = installedSamplesFolder(executablePath());
    const std::string sampleDesktop = samples.empty() ? std::string() : samples + "desktop/desktop.png";
    const render::ParsedOptions parsed = render::parseRenderOptions(
        std::vector<std::string>(argv, argv + argc), fileExists(sampleDesktop) ? sampleDesktop : std::string());
    if (!parsed.options) {
        std::cerr << "morravix-render: " << parsed.error << "\n" << toolTexts().renderUsage;
        return render::kBadArguments;
    }
    const render::RenderOptions& options = *parsed.options;
    for (const auto& [name, path] : {std::pair{"--settings", options.settings}, std::pair{"--script", options.scriptPath}}) {
        if (path && !fileExists(*path)) {
            std::cerr << "morravix-render: " << Message(&ToolTexts::noFileAt, {name, *path}).text() << "\n";
            return render::kBadArguments;
        }
    }
    try {
        return render::render(options);
    } catch (const std::exception& error) {
        // The program's own errors, and anything else the library raises (memory).
        std::cerr << "morravix-render: " << error.what() << '\n';
        return render::kLoadFailed;
    }
}
