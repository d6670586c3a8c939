// The command line: `quarvel call NAME [ARGS_JSON | -]` and `quarvel --version`.
#pragma once

#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quarvel {

class App;

// Runs `call NAME [ARGS_JSON]`: prints the JSON result to `out` and returns 0,
// or prints the error text to `err` and returns 1. ARGS_JSON "-" reads the
// argument array from `in` (a large request does not fit in one
// command-line argument, which Linux limits to 128 KiB).
int RunCallCommand(App& app, const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err, std::istream& in = std::cin);

}  // namespace quarvel
