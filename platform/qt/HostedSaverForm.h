// What a backend's saver window offers the Qt-hosted application that owns it.
#pragma once

#include "platform/Application.h"

namespace morravix::qt {

class HostedSaverForm : public SaverForm {
public:
    // Maximized: every screen covered, input taken (or the parent's area for a child).
    virtual void show() = 0;
    // FormDestroy, then the window goes.
    virtual void destroy() = 0;
    virtual void setCursorHidden(bool hidden) = 0;
    // Lets a box take the input, and takes it back.
    virtual void releaseInput() = 0;
    virtual void regainInput() = 0;
};

} // namespace morravix::qt
