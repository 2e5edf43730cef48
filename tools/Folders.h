// Output folders of the tools.
#pragma once

#include <string>

namespace morravix {

// Makes the folder at `path` and its parents where missing; raises an Error naming the
// folder and the system's reason when it cannot be made, and one naming it when it is
// another user's (Linux), who could have put links in it where the files are to go.
void makeFolders(const std::string& path);

} // namespace morravix
