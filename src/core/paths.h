// Where the program keeps its files on this machine.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

// The user's temporary folder: $TMPDIR when set, otherwise a private per-user
// folder under /tmp (created with mode 0700; refused when it is a symbolic
// link, owned by someone else or open to others, since /tmp is shared).
Result<std::string> UserTempDir();

// The program's folder for state that must outlive a reboot (the launched
// marker, the crash log): "quarvel" in $XDG_STATE_HOME when that is an
// absolute path, else ~/.local/state/quarvel. Not created here.
std::string UserStateDir();

// The program's folder for kept pictures and sheets that can be made again:
// "quarvel" in $XDG_CACHE_HOME when that is an absolute path, else
// $HOME/.cache/quarvel; "" when $HOME is not an absolute path either (then
// nothing is kept on disk). Not created here.
std::string UserCacheDir();

// The program the user started, or "" when it cannot be determined: the
// running executable, except in quarvel-window, which takes the quarvel
// that handed the window over to it (see SetProgramPath). Its folder is
// where a portable configuration and companion programs are looked for.
std::string ProgramPath();
// Names the program the user started; called once at start-up, before any
// thread, by quarvel-window.
void SetProgramPath(std::string path);

// The folder of ProgramPath(), or "" when it cannot be determined.
std::string ExecutableDir();

// The user's home folder: $HOME, else the password database's entry.
std::string HomeDir();

// The user's desktop folder: the first existing folder of $XDG_DESKTOP_DIR,
// the desktop of ~/.config/user-dirs.dirs and ~/Desktop; else the home
// folder (a desktop that does not exist must not fail a cover written there).
std::string DesktopDir();

// Joins two path pieces with exactly one "/".
std::string JoinPath(const std::string& dir, const std::string& name);

// A path with "." elements, repeated slashes and "name/.." pairs taken out,
// without looking at the disk (the standard library's lexically_normal, less
// any trailing slash): "/a/./b/../c" -> "/a/c", "a/../.." -> "..", "" -> ".".
std::string LexicallyNormal(const std::string& path);

// `path` made absolute against the working folder (when relative) and
// lexically normal; "" when the working folder cannot be read.
std::string AbsolutePath(const std::string& path);

// The process's working folder, or "" when it cannot be read.
std::string WorkingDirectory();

// The running executable itself (/proc/self/exe), or "".
std::string RunningExecutable();

// The folder part of a path ("." when it has none) and the last element.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

}  // namespace quarvel
