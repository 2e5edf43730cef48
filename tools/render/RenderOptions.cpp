#include "tools/render/RenderOptions.h"

#include <charconv>
#include <string_view>

namespace morravix::render {

namespace {

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
    Number value{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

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

} // namespace

ParsedOptions parseRenderOptions(const std::vector<std::string>& arguments, const std::string& defaultDesktop) {
    RenderOptions options;
    options.desktop = defaultDesktop;
    bool haveDesktop = !defaultDesktop.empty();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--trace") {
            options.trace = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return {std::nullopt, name + " needs a value"};
        const std::string& value = arguments[++i];
        if (name == "--desktop") {
            options.desktop = value;
            haveDesktop = true;
        } else if (name == "--size") {
            options.size = sizeOf(value);
            if (!options.size) return {std::nullopt, "--size wants WxH with sides of 1 to 16384, not '" + value + "'"};
        } else if (name == "--settings") {
            options.settings = value;
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--ticks") {
            const auto ticks = wholeNumber<std::int64_t>(value);
            if (!ticks || *ticks < 0) return {std::nullopt, "--ticks wants a whole number of 0 or more, not '" + value + "'"};
            options.ticks = *ticks;
        } else if (name == "--seed") {
            const auto seed = wholeNumber<std::uint32_t>(value);
            if (!seed) return {std::nullopt, "--seed wants a whole number of 0 to 4294967295, not '" + value + "'"};
            options.seed = *seed;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--frames") {
            options.frames = value;
        } else {
            return {std::nullopt, "unknown option '" + name + "'"};
        }
    }
    if (!haveDesktop) return {std::nullopt, "--desktop is required"};
    return {options, {}};
}

} // namespace morravix::render
