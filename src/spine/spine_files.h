// File helpers of the spine folders in the user's temporary folder.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/error.h"

namespace quarvel {

// Creates `dir` and every missing parent with `mode` (existing folders are
// left as they are). The error names the folder and the system's reason.
Status MakeDirAll(const std::string& dir, mode_t mode);

// Creates `path` as a new file (mode 0644) holding `data`, never replacing an
// existing file and never following a symbolic link. `*existed` tells
// whether the name was already taken (then nothing was written). A file that
// could not be written whole is removed.
Status CreateNewFile(const std::string& path, std::string_view data, bool* existed);

}  // namespace quarvel
