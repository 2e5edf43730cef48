// morravix-render: the saver itself, creation included, on the headless backend over a
// given desktop image, with a virtual clock, writing what the window shows.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DeskTop/TDesktopWindow.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "platform/headless/HeadlessApplication.h"
#include "tools/render/RenderOptions.h"

namespace morravix::render {

namespace {

constexpr int kBadArguments = 2;
constexpr int kLoadFailed = 1;

// The shortest decimal that reads back to the same single.
std::string shortest(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void printTrace(std::int64_t tick, const SaverState& state) {
    std::string line = "{\"tick\": " + std::to_string(tick) + ", \"time\": " + std::to_string(state.LastTickTime) +
                       ", \"sprites\": [";
    for (std::int32_t i = 1; i <= state.SpriteCount; ++i) {
        const Sprite& s = state.Sprites[i];
        if (i > 1) line += ", ";
        line += "{\"X\": " + shortest(s.X) + ", \"Y\": " + shortest(s.Y) + ", \"DX\": " + shortest(s.DX) +
                ", \"DY\": " + shortest(s.DY) + ", \"Step\": " + std::to_string(s.Step) + "}";
    }
    line += "]}";
    std::cout << line << '\n';
}

std::string framePath(const std::string& folder, std::int64_t tick) {
    char name[32];
    std::snprintf(name, sizeof name, "tick-%06lld.png", static_cast<long long>(tick));
    return (std::filesystem::path(folder) / name).string();
}

// The screen holds no transparency: a decoder's mark is dropped.
Bitmap screenFrom(Bitmap image) {
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) image.setPixel(x, y, image.pixel(x, y) & 0x00FFFFFFu);
    }
    return image;
}

int render(const RenderOptions& options) {
    headless::HeadlessSystem system;
    system.setScreen(screenFrom(loadImageFile(options.desktop)));
    system.setClockSeed(options.seed);
    system.setArguments({"morravix-render"});
    headless::HeadlessApplication app(system);

    // A window of its own size is a child of a host window of that size, as in preview.
    ProgramContext context;
    if (options.size) {
        context.PreviewParent = app.createHostWindow({0, 0, options.size->width, options.size->height});
        context.PreviewRect = app.windowRect(context.PreviewParent);
    }
    TDesktopWindow window(app, system, context, [&options] {
        SaverSettings settings = options.settings ? ReadSettings(*options.settings) : SaverSettings{};
        if (options.script) settings.Script = *options.script;
        return settings;
    });
    SaverForm& form = app.createSaverForm(window);
    if (!system.errorBoxes().empty()) {
        std::cerr << "morravix-render: " << system.errorBoxes().front().message << '\n';
        return kLoadFailed;
    }
    if (options.size) form.setBounds(0, 0, options.size->width, options.size->height);

    if (options.frames) std::filesystem::create_directories(*options.frames);
    auto record = [&](std::int64_t tick) {
        if (options.trace) printTrace(tick, window.state());
        if (options.frames) savePng(framePath(*options.frames, tick), app.saverForm()->client());
    };
    // Every idle call is one tick: the clock moves on by just more than Speed first.
    const std::int64_t step = std::max<std::int64_t>(std::int64_t{window.state().Speed} + 1, 1);
    app.beforeIdle = [&](std::uint64_t idleCall) {
        const auto call = static_cast<std::int64_t>(idleCall);
        if (call > 1) record(call - 1);
        system.setClock(static_cast<std::uint32_t>(call * step));
    };
    app.stopAfterIdleCalls(static_cast<std::uint64_t>(options.ticks));
    app.run();
    if (options.ticks > 0) record(options.ticks);
    if (!system.errorBoxes().empty()) {
        std::cerr << "morravix-render: " << system.errorBoxes().front().message << '\n';
        return kLoadFailed;
    }
    if (options.out) savePng(*options.out, app.saverForm()->client());
    return 0;
}

} // namespace

} // namespace morravix::render

int main(int argc, char** argv) {
    using namespace morravix;
    // An installed copy brings its sample desktop along.
    const std::string samples = installedSamplesFolder(executablePath());
    const std::string sampleDesktop = samples.empty() ? std::string() : samples + "desktop/desktop.png";
    const render::ParsedOptions parsed = render::parseRenderOptions(
        std::vector<std::string>(argv, argv + argc), fileExists(sampleDesktop) ? sampleDesktop : std::string());
    if (!parsed.options) {
        std::cerr << "morravix-render: " << parsed.error << "\n" << render::kUsage;
        return render::kBadArguments;
    }
    const render::RenderOptions& options = *parsed.options;
    for (const auto& [name, path] : {std::pair{"--settings", options.settings}, std::pair{"--script", options.script}}) {
        if (path && !fileExists(*path)) {
            std::cerr << "morravix-render: " << name << ": no file at " << *path << "\n";
            return render::kBadArguments;
        }
    }
    try {
        return render::render(options);
    } catch (const Error& error) {
        std::cerr << "morravix-render: " << error.message() << '\n';
        return render::kLoadFailed;
    }
}
