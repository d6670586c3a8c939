// Diagnostic lines on standard error, each with a local date-time prefix.
// Nothing reads them; they help whoever runs the program from a terminal.
#pragma once

#include <string_view>

namespace quarvel {

void LogLine(std::string_view text);

}  // namespace quarvel
