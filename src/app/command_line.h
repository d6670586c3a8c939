// The command line: `quarvel call NAME [ARGS_JSON]` and `quarvel --version`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarvel {

class App;

// Runs `call NAME [ARGS_JSON]`: prints the JSON result to `out` and returns 0,
// or prints the error text to `err` and returns 1.
int RunCallCommand(App& app, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err);

}  // namespace quarvel
