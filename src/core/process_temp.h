// The temporary folder of this process: "quarvel-PID-XXXXXX" in the user's
// temporary folder, where a cover call's temporary files go (import aliases,
// converted sources, cut spines). The owner's process id in the name lets a
// later start remove what a process that ended without tidying up (killed,
// crashed, its machine switched off) left behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "core/error.h"

namespace quarvel {

// This process's folder, made (mode 0700) on first use and again when it has
// gone or the user's temporary folder changed.
Result<std::string> ProcessTempDir();

// The owner's process id of a folder name "quarvel-PID-XXXXXX"; 0 for any
// other name.
pid_t ProcessTempDirOwner(const std::string& name);

// Whether a process id belongs to a running process.
using ProcessAlive = std::function<bool(pid_t)>;
bool IsProcessAlive(pid_t pid);

// Removes, with everything in them, the process folders in `tempDir` whose
// owner no longer runs (never this process's own, never through a symbolic
// link). Gives the number of folders removed.
int SweepDeadProcessTempDirs(const std::string& tempDir, const ProcessAlive& alive = IsProcessAlive);
// The same for the user's temporary folder.
void SweepDeadProcessTempDirs();

// Removes this process's folder with everything in it.
void RemoveProcessTempDir();

// For a process that is about to end: removes every file of the live-file
// register (core/files_registry.h) and holds the register, so that no call
// still running makes another, then removes this process's folder.
void RemoveProcessTempFilesAndHold();

}  // namespace quarvel
