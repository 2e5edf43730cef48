// SIGTERM and SIGINT as a readable file descriptor (the self-pipe), so the message loop can
// end the program the normal way and the saver restores what it changed. Leaves out every
// other signal: they keep their default action.
#pragma once

namespace morravix::x11 {

class SignalPipe {
public:
    // Installs the handlers once for the process.
    static void install();
    // The end the loop polls; -1 before install().
    static int readFd();
    // True when a signal arrived since the last call; empties the pipe.
    static bool takeSignal();
};

} // namespace morravix::x11
