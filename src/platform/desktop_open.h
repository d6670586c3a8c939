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

// Opens a finished file (a cover) of the content type `type` with the
// default program for that type, passing over the program whose desktop
// entry is `ownDesktopId` (this program, which registers for PDFs without
// being their viewer): then the next program that handles the type is used.
// False when no other program handles it, or launching failed (a warning
// goes to the diagnostic log).
bool openFileElsewhere(const std::string& path, const std::string& type,
                       const std::string& ownDesktopId);

}  // namespace quarvel
