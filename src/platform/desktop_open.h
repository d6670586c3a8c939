// Opening files and web addresses with the user's default programs (GIO).
// The path or address is handed over as one value, never through a shell,
// so characters such as "&" or "%" have no special meaning. Neither call
// waits for the program, and both ignore every failure (a warning goes to
// the diagnostic log).
#pragma once

#include <string>

namespace quarvel {

// The file: URI of a local path (made absolute first); "" when it cannot be formed.
std::string fileUriFor(const std::string& path);

void openFile(const std::string& path);
void openURL(const std::string& address);

}  // namespace quarvel
