/*
 * Runs Xvfb as a child process that reports its display number through a pipe, exports that number
 * as DISPLAY, and stops and reaps the child on destruction.
 */
#include "tests/platform/x11/XvfbServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace morravix::testing {

XvfbServer::XvfbServer(const std::string& geometry, bool withSharedMemory) {
    int ends[2];
    if (pipe(ends) != 0) return;
    process_ = fork();
    if (process_ == 0) {
        close(ends[0]);
        const std::string fd = std::to_string(ends[1]);
        std::vector<const char*> arguments{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(),
                                           "-nolisten", "tcp", "-noreset"};
        if (!withSharedMemory) {
            arguments.push_back("-extension");
            arguments.push_back("MIT-SHM");
        }
        arguments.push_back(nullptr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        // Reached only if execvp fails; the pipe then closes with no number sent, so running()
        // stays false.
        _exit(127);
    }
    // While the parent held this end, the read below could not see end of file if Xvfb died early.
    close(ends[1]);
    std::string number;
    char c = 0;
    while (read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (process_ < 0 || number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    // With -1, kill would signal every process it may.
    if (process_ <= 0) return;
    kill(process_, SIGTERM);
    int status = 0;
    waitpid(process_, &status, 0);
}

} // namespace morravix::testing
