// KWin's own screenshot (org.kde.KWin.ScreenShot2), one output at a time: the pixels come
// over a pipe, at the output's native resolution and without the cursor, so no picture is
// ever written to disk. KWin answers only programs whose installed desktop file names the
// interface in X-KDE-DBUS-Restricted-Interfaces (the package ships one).
#pragma once

#include <optional>
#include <string>

#include "runtime/Bitmap.h"

namespace morravix::wayland {

// The output named `screen` (its xdg-output name); nothing when KWin does not run, refuses
// or takes longer than a few seconds.
std::optional<Bitmap> kwinScreenshot(const std::string& screen);

// The pixels KWin wrote: rows of `stride` bytes in QImage's format `format` (the 32-bit
// ones: 4-6 are 0xAARRGGBB words, 16-18 bytes R, G, B, A); nothing for another format or
// too few bytes.
std::optional<Bitmap> bitmapOfRawImage(const std::string& bytes, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t stride, std::uint32_t format);

} // namespace morravix::wayland
