#include "tools/render/RenderOptions.h"

#include <charconv>
#include <string_view>

#include "runtime/Texts.h"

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

ParsedOptions failure(TextRef reason, const std::string& what) {
    return {std::nullopt, Message(reason, {what}).text()};
}

} // namespace

ParsedOptions parseRenderOptions(const std::vector<std::string>& arguments) {
    RenderOptions options;
    bool haveDesktop = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--trace") {
            options.trace = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return failure(&Texts::optionNeedsValue, name);
        const std::string& value = arguments[++i];
        if (name == "--desktop") {
            options.desktop = value;
            haveDesktop = true;
        } else if (name == "--size") {
            options.size = sizeOf(value);
            if (!options.size) return failure(&Texts::badSize, value);
        } else if (name == "--settings") {
            options.settings = value;
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--ticks") {
            const auto ticks = wholeNumber<std::int64_t>(value);
            if (!ticks || *ticks < 0) return failure(&Texts::badTicks, value);
            options.ticks = *ticks;
        } else if (name == "--seed") {
            const auto seed = wholeNumber<std::uint32_t>(value);
            if (!seed) return failure(&Texts::badSeed, value);
            options.seed = *seed;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--frames") {
            options.frames = value;
        } else {
            return failure(&Texts::unknownOption, name);
        }
    }
    if (!haveDesktop) return {std::nullopt, std::string(texts().desktopRequired)};
    return {options, {}};
}

} // namespace morravix::render
