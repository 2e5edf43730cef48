// SIGTERM and SIGINT as a readable file descriptor (the self-pipe), so the message loop can
// end the program the normal way and the saver restores what it changed. Until a window
// has changed anything there is nothing to restore, and a signal ends the process at once.
// Leaves out every other signal: they keep their default action.
#pragma once

namespace morravix::posix {

class SignalPipe {
public:
    // Installs the handlers once for the process; a signal then ends the process at once.
    static void install();
    // From now on a signal goes through the pipe: something must be given back first.
    static void deferToLoop();
    // The end the loop polls; -1 before install().
    static int readFd();
    // True when a signal waits to be taken; takes nothing.
    static bool pending();
    // True when a signal arrived since the last call; empties the pipe.
    static bool takeSignal();
};

} // namespace morravix::posix
