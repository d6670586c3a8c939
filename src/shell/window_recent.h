// The desktop's recently used files (GtkRecentManager): PDFs and settings
// documents opened or saved, and covers written, are listed there under the
// command of the desktop entry, so "Recent" in file choosers and the desktop
// opens them with this program.
#pragma once

#include <string>

namespace quarvel {

// Adds `path` with its content type; call on the main thread. Failures are
// ignored (the list is a convenience).
void AddToRecentFiles(const std::string& path, const std::string& mimeType);

}  // namespace quarvel
