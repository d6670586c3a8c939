// The words of `quarvel watch`: the folders, the workers, --once, the wait
// for missing PDFs, and --config FILE, a JSON file with the same settings
// (what the systemd unit's instance names). Words on the line win over the
// file.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "watch/watcher.h"

namespace quarvel {

struct WatchCommand {
  bool help = false;
  WatchSettings settings;
};

// Reads the words after `watch`; the error is the usage error's text.
// A configuration file that cannot be read is such an error too.
Result<WatchCommand> ParseWatchCommand(const std::vector<std::string>& args);

// Reads a configuration file's settings into `settings`: {"in": folder,
// "out": folder, "workers": N, "once": bool, "missingTimeout": seconds};
// relative folders are taken from the file's folder.
Status ReadWatchConfigFile(const std::string& path, WatchSettings& settings);

// The checks before a watcher starts: IN a folder, OUT a folder this user
// may write to. The error says which and why.
Status CheckWatchFolders(const WatchSettings& settings);

std::string WatchUsageText();

}  // namespace quarvel
