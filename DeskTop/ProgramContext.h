// The program-wide values of one run: owned by the entry, read by the saver window.
#pragma once

#include "runtime/Geometry.h"

namespace morravix {

struct ProgramContext {
    // The host's preview window; 0 outside preview. Set before the saver window is made.
    NativeHandle PreviewParent = 0;
    // That window's rectangle in screen coordinates; zeros outside preview.
    Rect PreviewRect{};
    // PreviewParent is a window the host lent: the host ends the saver, and the saver window
    // takes no input at all, so the host's own window hears it.
    bool Lent = false;
    // The command line may carry setting options (content/SettingOptions.h), which override
    // the settings file for this run: a host that passes them (xscreensaver) says so.
    bool SettingOptions = false;
};

} // namespace morravix
