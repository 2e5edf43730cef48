// Runs one of the built tools as a shell command and collects what it prints on standard
// output, with its exit code.
#pragma once

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace morravix::testing {

struct ToolRun {
    std::string output;
    int exitCode = -1;
};

#ifdef _WIN32
// cmd's "command not found": none of the tools exits with it.
inline constexpr int commandNotFound = 9009;
#endif

inline ToolRun runToolOnce(const std::string& command) {
#ifdef _WIN32
    std::FILE* pipe = ::_popen(("\"" + command + "\"").c_str(), "rb");
#else
    std::FILE* pipe = ::popen(command.c_str(), "r");
#endif
    ToolRun run;
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
#ifdef _WIN32
    run.exitCode = ::_pclose(pipe);
    // Standard output is text there: line ends come as CR LF.
    for (std::size_t at; (at = run.output.find("\r\n")) != std::string::npos;) run.output.erase(at, 1);
#else
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return run;
}

inline ToolRun runTool(const std::string& command) {
    ToolRun run = runToolOnce(command);
#ifdef _WIN32
    // Under a loaded Wine, cmd's CreateProcess now and then fails for a program that is
    // there, and cmd reports it as not found: a tool that never started is started again.
    for (int again = 0; again < 3 && run.exitCode == commandNotFound && run.output.empty(); ++again) {
        std::fprintf(stderr, "cmd did not start the tool (exit %d); starting it again\n", run.exitCode);
        run = runToolOnce(command);
    }
#endif
    return run;
}

} // namespace morravix::testing
