// The self-pipe: the handler only writes one byte, the one thing that is safe there.
#include "platform/posix/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace morravix::posix {

namespace {

int pipeEnds[2] = {-1, -1};
// Read on every pass of the loop without a system call; the pipe only wakes a waiting poll.
volatile std::sig_atomic_t signalled = 0;
volatile std::sig_atomic_t deferred = 0;

void onSignal(int) {
    if (deferred == 0) ::_exit(0);
    signalled = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void SignalPipe::install() {
    if (pipeEnds[0] >= 0) return;
    if (::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void SignalPipe::deferToLoop() { deferred = 1; }

bool SignalPipe::pending() { return signalled != 0; }

int SignalPipe::readFd() { return pipeEnds[0]; }

bool SignalPipe::takeSignal() {
    if (pipeEnds[0] < 0 || signalled == 0) return false;
    signalled = 0;
    char buffer[16];
    while (::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

} // namespace morravix::posix
