// The command line of morravix-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Geometry.h"

namespace morravix::render {

struct RenderOptions {
    std::string desktop;              // the screen at start (BMP or PNG)
    std::optional<Size> size;         // the window; the screen's size when not given
    std::optional<std::string> settings;
    std::optional<std::string> scriptPath; // replaces the settings' script path
    std::int64_t ticks = 100;
    std::uint32_t seed = 1;            // stands in for the clock the saver seeds from
    std::optional<std::string> out;    // a still of the last tick, or with animate the run
    bool animate = false;              // out is an animated WebP of the run
    std::int64_t every = 1;            // animate and frames keep every K-th tick
    std::optional<std::string> frames;
    bool trace = false;
    std::optional<std::int64_t> digest; // ticks per line of a trace digest
};

// The options, or the reason the arguments are wrong in the user's language (argument 0
// is the program's name). Without --desktop the desktop is `defaultDesktop` (an installed
// copy's sample), when given.
struct ParsedOptions {
    std::optional<RenderOptions> options;
    std::string error;
};
ParsedOptions parseRenderOptions(const std::vector<std::string>& arguments, const std::string& defaultDesktop = {});

} // namespace morravix::render
