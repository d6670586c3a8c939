// The working state kept between runs: the window's settings document,
// saved by itself while the user works and offered again at the next start,
// in the state folder (UserStateDir), which a reboot keeps.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel {

// "work.qrvx" in the state folder.
std::string KeptWorkFile();

// Checks `text` as a settings document (envelope, kind, depth and size, as a
// saved document), fills a missing "savedAt" from `now` and replaces `file`
// with it as a whole, flushed to the disk first: an interrupted save leaves
// the work kept before. The state folder is made when missing. Files the
// document names inside `runFolder` (the browser host's dropped files, gone
// with the run) are copied beside `file` and named there, as saving a
// settings document does, so that the next start finds them.
Status KeepWork(const std::string& file, std::string_view text, std::time_t now,
                const std::string& runFolder = "");

// The kept document's bytes; "" when nothing is kept. A file that does not
// read as our settings document is an error naming why.
Result<std::string> ReadKeptWork(const std::string& file);

}  // namespace quarvel
