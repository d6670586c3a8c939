// `quarvel watch`: the hot folder from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarvel {

// Runs the words after `watch`: a usage error, or IN or OUT missing or not
// writable, gives 2 before anything starts; then the watcher runs until
// SIGTERM/SIGINT (0) or, with --once, until IN is done (0, or 1 when a job
// failed).
int RunWatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quarvel
