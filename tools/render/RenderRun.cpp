#include "tools/render/RenderRun.h"

#include <algorithm>

#include "DeskTop/TDesktopWindow.h"
#include "platform/headless/HeadlessApplication.h"
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"
#include "runtime/Paths.h"
#include "tools/ToolTexts.h"

namespace morravix::render {

namespace {

// The screen holds no transparency: a decoder's mark is dropped.
Bitmap screenFrom(Bitmap image) {
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) image.setPixel(x, y, image.pixel(x, y) & 0x00FFFFFFu);
    }
    return image;
}

// The desktop image, refused with its path when it holds no picture.
Bitmap loadDesktop(const std::string& path) {
    Bitmap image;
    try {
        image = loadImageFile(path);
    } catch (const Error& error) {
        throw Error(Message(&ToolTexts::desktopImageError, {pathForDisplay(path), error.message()}));
    }
    if (image.empty()) throw Error(&ToolTexts::imageHasNoPixels, pathForDisplay(path));
    return screenFrom(std::move(image));
}

} // namespace

RunOutcome runSaver(const RenderOptions& options, const std::function<void(const TickView&)>& afterTick) {
    headless::HeadlessSystem system;
    system.setScreen(loadDesktop(options.desktop));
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
        if (options.scriptPath) settings.scriptPath = *options.scriptPath;
        return settings;
    });
    SaverForm& form = app.createSaverForm(window);
    auto shownError = [&system] {
        return system.errorBoxes().empty() ? std::string() : system.errorBoxes().front().message;
    };
    if (!shownError().empty()) return {shownError(), {}};
    if (options.size) form.setBounds(0, 0, options.size->width, options.size->height);

    // Every idle call is one tick: the clock moves on by just more than Speed first.
    const std::int64_t step = std::max<std::int64_t>(std::int64_t{window.state().settings.Speed} + 1, 1);
    auto report = [&](std::int64_t tick) {
        afterTick({tick, static_cast<std::uint32_t>(step), window.state(), app.saverForm()->client()});
    };
    app.beforeIdle = [&](std::uint64_t idleCall) {
        const auto call = static_cast<std::int64_t>(idleCall);
        if (call > 1) report(call - 1);
        system.setClock(static_cast<std::uint32_t>(call * step));
    };
    app.stopAfterIdleCalls(static_cast<std::uint64_t>(options.ticks));
    app.run();
    if (options.ticks > 0) report(options.ticks);
    return {shownError(), app.saverForm()->client()};
}

} // namespace morravix::render
