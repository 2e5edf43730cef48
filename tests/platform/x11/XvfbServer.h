// A private Xvfb for one test: started with -displayfd, so no display number is guessed,
// and DISPLAY points at it until it is stopped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace morravix::testing {

class XvfbServer {
public:
    // geometry as Xvfb takes it, "640x480x24"; withSharedMemory false turns MIT-SHM off.
    explicit XvfbServer(const std::string& geometry, bool withSharedMemory = true);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return process_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    pid_t process_ = -1;
    std::string display_;
};

} // namespace morravix::testing
