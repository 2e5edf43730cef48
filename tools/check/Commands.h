// The subcommands of morravix-check. Each takes the arguments after its name, prints its
// result on standard output and returns the exit code: 0 when the file loads as it reads,
// kNotAsItReadsExit when a note or an error says it does not, kUsageExit with a usage line
// on standard error for bad arguments. An Error that leaves a command is reported by main.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/ToolTexts.h"

namespace morravix {

inline constexpr int kNotAsItReadsExit = 1;
inline constexpr int kUsageExit = 2;

// settings [--json] [FILE]: the seven settings as the saver reads them.
int runSettingsCommand(const std::vector<std::string>& args);
// script ...: what the saver makes of a script file.
int runScriptCommand(const std::vector<std::string>& args);

// The folder of the running tool, with its trailing separator.
std::string toolFolder();

// A usage text of the tables, in the user's language.
void printUsage(ToolTextRef usage, std::FILE* to);

} // namespace morravix
