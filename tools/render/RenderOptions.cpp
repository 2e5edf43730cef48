/*
 * Turns the argument list into RenderOptions in one pass, stopping at the first argument that is
 * wrong on its own. What depends on several options is judged only after the pass, so their order
 * does not matter; when one is repeated, the later value stands. A refusal comes back as
 * ParsedOptions without options, carrying the message to show.
 */
#include "tools/render/RenderOptions.h"

#include <charconv>
#include <string_view>

#include "tools/ToolTexts.h"

namespace morravix::render {

namespace {

// The number must use up the whole text, so "12x", " 12" and "+12" are refused, as is a value too
// large for Number; an unsigned Number also refuses "-1".
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
    Number value{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Splits at the first x: "640x480" gives 640 by 480, while "640x480x2" fails because "480x2" is no
// whole number.
std::optional<Size> sizeOf(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = wholeNumber<std::int32_t>(text.substr(0, x));
    const auto height = wholeNumber<std::int32_t>(text.substr(x + 1));
    // The same bound the image decoders put on a bitmap's side.
    constexpr std::int32_t kLargestSide = 16384;
    if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide || *height > kLargestSide) {
        return std::nullopt;
    }
    return Size{*width, *height};
}

// Folds only ASCII capitals, so "run.WEBP" counts too and the locale plays no part.
bool endsWithWebp(std::string_view path) {
    constexpr std::string_view kWebp = ".webp";
    if (path.size() < kWebp.size()) return false;
    for (std::size_t i = 0; i < kWebp.size(); ++i) {
        const char c = path[path.size() - kWebp.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kWebp[i]) return false;
    }
    return true;
}

// What the options say together, or why they do not fit.
std::string contradiction(const RenderOptions& options, bool haveEvery) {
    const bool webp = options.out && endsWithWebp(*options.out);
    if (options.animate) {
#ifndef MORRAVIX_RENDER_WEBP
        return std::string(toolTexts().animateWithoutWebp);
#endif
        if (!webp) return std::string(toolTexts().animateNeedsWebpOut);
        // The render loop keeps the ticks that `every` divides: with 5 ticks and an `every` of 10
        // there would be no frame to save.
        if (options.ticks < options.every) return std::string(toolTexts().animateNeedsTicks);
    } else if (webp) {
        // A still is written as a PNG, which must not end up under a .webp name.
        return Message(&ToolTexts::webpNeedsAnimate, {*options.out}).text();
    }
    // `every` is 1 by default, so its value cannot tell whether the option was given; haveEvery
    // does.
    if (haveEvery && !options.animate && !options.frames) return std::string(toolTexts().everyWithoutFrames);
    // Both write to standard output.
    if (options.trace && options.digest) return std::string(toolTexts().traceOrDigest);
    return {};
}

ParsedOptions failure(ToolTextRef reason, const std::string& what) {
    return {std::nullopt, Message(reason, {what}).text()};
}

} // namespace

ParsedOptions parseRenderOptions(const std::vector<std::string>& arguments, const std::string& defaultDesktop) {
    RenderOptions options;
    options.desktop = defaultDesktop;
    bool haveDesktop = !defaultDesktop.empty();
    bool haveEvery = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--trace" || name == "--animate") {
            (name == "--trace" ? options.trace : options.animate) = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return failure(&ToolTexts::optionNeedsValue, name);
        // The next argument is the value whatever it looks like: "--out --trace" names a file
        // "--trace". Stepping past it keeps the loop from reading it as an option.
        const std::string& value = arguments[++i];
        if (name == "--desktop") {
            options.desktop = value;
            haveDesktop = true;
        } else if (name == "--size") {
            options.size = sizeOf(value);
            if (!options.size) return failure(&ToolTexts::badSize, value);
        } else if (name == "--settings") {
            options.settings = value;
        } else if (name == "--script") {
            options.scriptPath = value;
        } else if (name == "--ticks") {
            const auto ticks = wholeNumber<std::int64_t>(value);
            // Zero is allowed: the run then makes no tick, and a still shows the window as it
            // started.
            if (!ticks || *ticks < 0) return failure(&ToolTexts::badTicks, value);
            options.ticks = *ticks;
        } else if (name == "--seed") {
            const auto seed = wholeNumber<std::uint32_t>(value);
            if (!seed) return failure(&ToolTexts::badSeed, value);
            options.seed = *seed;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--frames") {
            options.frames = value;
        } else if (name == "--every" || name == "--digest") {
            const auto ticks = wholeNumber<std::int64_t>(value);
            // Zero must not get through: the render loop takes the tick modulo `every`.
            if (!ticks || *ticks < 1) return {std::nullopt, Message(&ToolTexts::badEvery, {name, value}).text()};
            if (name == "--every") {
                options.every = *ticks;
                haveEvery = true;
            } else {
                options.digest = *ticks;
            }
        } else {
            return failure(&ToolTexts::unknownOption, name);
        }
    }
    if (!haveDesktop) return {std::nullopt, std::string(toolTexts().desktopRequired)};
    if (std::string error = contradiction(options, haveEvery); !error.empty()) return {std::nullopt, error};
    return {options, {}};
}

} // namespace morravix::render
