// The live-file register: temporary and partial files that exist right now
// (import aliases, converted copies, typeset spines of a cover call, hidden
// partial outputs). The file room adds a file when it makes one and forgets it
// when RemoveQuietly removes it; a process that is told to stop removes what
// is still listed before it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarvel {

// Adds a path to the register (again is harmless).
void TrackLiveFile(const std::string& path);
// Forgets a path without removing the file (it became a kept file).
void ForgetLiveFile(const std::string& path);
// The paths listed now, in no particular order.
std::vector<std::string> LiveFiles();

// Runs `create` while the register is held, then lists `path` when `create`
// returned true: a signal that stops the process can never fall between
// making a file and listing it.
bool CreateTracked(const std::string& path, const std::function<bool()>& create);

// Removes every listed file. It holds the register until the process ends, so
// that no file is made after the sweep: for a process that is about to end.
void RemoveLiveFilesAndHold();

}  // namespace quarvel
