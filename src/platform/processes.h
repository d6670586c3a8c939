// Starting other programs: always from an argument vector, never through a
// shell or a command interpreter.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// Starts the program file `path` with `args` (after the program name) and
// does not wait for it; its exit is collected in the background, so that no
// zombie stays. A file the kernel cannot run is an error (it is never handed
// to /bin/sh). The program starts with the default signal handling, in
// `workingDir` when given (else in this process's working directory).
Status StartDetached(const std::string& path, const std::vector<std::string>& args = {},
                     const std::string& workingDir = "");

}  // namespace quarvel
