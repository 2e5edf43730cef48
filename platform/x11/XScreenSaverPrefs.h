// xscreensaver's image preferences as its image-using hacks read them: ~/.xscreensaver over
// the system's defaults (its app-defaults file). Leaves out video grabbing, which xscreensaver
// hacks only ever do through its own loader.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace morravix::x11 {

struct ImagePreferences {
    bool grabDesktopImages = true;
    bool chooseRandomImages = false;
    std::string imageDirectory;

    // Some picture may be shown: the desktop, or an image from a folder that is named.
    bool anyImageAllowed() const { return grabDesktopImages || (chooseRandomImages && !imageDirectory.empty()); }
};

// The three values that `text` sets, over `base`. Both forms are read: "name: value" of
// ~/.xscreensaver and "*name: value" of an app-defaults file; lines ending in "\" go on.
ImagePreferences readImagePreferences(std::string_view text, ImagePreferences base);

// The system's defaults (the first of `systemDefaults` that exists), then the user's file.
// Only regular files of up to 1 MiB are read: a pipe there is not waited on, a device not
// read without end.
ImagePreferences loadImagePreferences(const std::optional<std::string>& userFile,
                                      std::initializer_list<const char*> systemDefaults);

} // namespace morravix::x11
