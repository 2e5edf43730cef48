// The files of a figure folder: the frames as bitmap files the saver keys exactly, and
// the script that names them and times them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "tools/import/FrameCollector.h"

namespace morravix {

// Writes one file of the figure, by its name in the folder.
using FileWriter = std::function<void(const std::string& name, std::span<const std::uint8_t> bytes)>;

// The script's step duration for a frame shown `ms` milliseconds: the saver leaves a step
// at the first tick after its duration has passed, so one less makes it `ms` at best.
std::int32_t stepDuration(std::int64_t ms);

// The colour that stands for transparent in `frame`: one that none of its opaque pixels
// has, magenta when it is free. Raises an ImportError (naming frame `index`) when the
// frame uses every colour.
Pixel keyColour(const Bitmap& frame, std::int32_t index);

// Writes NAME-000.bmp on, then NAME.mvs (CR LF): each frame scaled by the options' scale,
// its transparent pixels in its key colour, which stands in the top-left corner; when a
// frame's corner is opaque, every frame gets a one-pixel transparent border (true).
bool writeFigure(const FrameCollector& frames, const std::string& name, const FileWriter& write);

} // namespace morravix
