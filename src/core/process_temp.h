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

// Hidden partial files: a file that is written beside its final place first
// goes under ".quarvel-PID-XXXXXX" in that folder (short whatever the final
// name, so a final name of the longest length still has room), with the
// writer's process id, so that a later run can tell whose it was, and is
// marked as being written while its writer has it open.
// The mkstemp pattern of this process's partial files in `folder`.
std::string PartialFilePattern(const std::string& folder);
// The owner's process id of a partial file name; 0 for any other name.
pid_t PartialFileOwner(const std::string& name);
// Removes, in `folder`, the partial files (regular files of this user under
// that exact name form) whose writer no longer runs; never this process's
// own, never one a writer still marks (core/files_claim.h MarkBeingWritten).
// Gives the number removed.
int SweepDeadPartialFiles(const std::string& folder, const ProcessAlive& alive = IsProcessAlive);

// Removes this process's folder with everything in it.
void RemoveProcessTempDir();

// For a process that is about to end: removes every file of the live-file
// register (core/files_registry.h) and holds the register, so that no call
// still running makes another, then removes this process's folder.
void RemoveProcessTempFilesAndHold();

}  // namespace quarvel
