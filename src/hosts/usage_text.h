// The text of `quarvel --help`: the ways in, every option of the host
// options, the call forms and the exit codes.
#pragma once

#include <string>

namespace quarvel {

std::string UsageText();

}  // namespace quarvel
