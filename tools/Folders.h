// Output folders of the tools.
#pragma once

#include <string>

namespace morravix {

// Makes the folder at `path` and its parents where missing; raises an Error naming the
// folder and the system's reason when it cannot be made.
void makeFolders(const std::string& path);

} // namespace morravix
