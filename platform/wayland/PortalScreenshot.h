// The screenshot of xdg-desktop-portal (org.freedesktop.portal.Screenshot), asked for
// without a dialog, over the session's D-Bus. Leaves out the interactive form: the saver
// starts with nobody there to answer it.
#pragma once

#include <optional>
#include <string>

#include "runtime/Bitmap.h"

namespace morravix::wayland {

// The screen as the portal saw it; nothing when there is no portal, it refuses, or it takes
// longer than a few seconds.
std::optional<Bitmap> portalScreenshot();

// The local path a "file://" URI names, its %XX escapes decoded; empty for any other URI
// (another scheme, another host).
std::string localPathOfFileUri(const std::string& uri);

} // namespace morravix::wayland
