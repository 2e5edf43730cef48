// xscreensaver's image loader program (xscreensaver-getimage), run the way its image hacks
// run it: it picks the desktop's screenshot or a picture from the image folder, as the
// user's preferences say, and draws it on a pixmap of ours the size of the window, fitted and
// centred, saying on the window where it lies. Leaves out its asynchronous use: the saver
// needs the picture before it starts.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/X11Display.h"
#include "runtime/Geometry.h"

namespace morravix::x11 {

// Where xscreensaver installs the loader. Only fixed places are looked in: nothing from
// outside the program chooses what program runs.
std::vector<std::string> imageLoaderPlaces();
// The first of `places` that holds a program; nothing when none does.
std::optional<std::string> installedImageLoader(const std::vector<std::string>& places);

// Runs the loader for `window` onto `pixmap` and waits for it; true when it drew. It is
// given up after a while, and at once when a signal asks the program to end.
bool runLoaderProgram(const std::string& loader, const std::string& displayName, Window window, Pixmap pixmap);

// The rectangle of the loader's geometry text, "WxH+X+Y"; nothing for any other text.
std::optional<Rect> parseImageGeometry(std::string_view text);
// Where in a drawable of `size` the loader put its picture for `window`, as the window's
// _SCREENSAVER_IMAGE_GEOMETRY says, within the drawable; all of it when the window says
// nothing readable (the picture then fills it).
Rect loadedImageRect(X11Display& connection, Window window, Size size);

} // namespace morravix::x11
