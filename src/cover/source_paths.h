// Source path checks before a cover is made, and the move of a cover that
// was written from a substitute file back beside the source file it stands for.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/pipeline.h"

namespace quarvel {

// Trims white space; "" and "None" pass, anything else must name an existing
// entry that is not a folder ("파일을 찾을 수 없습니다: %s").
Result<std::string> ensurePdfPathUsable(const std::string& path);

// Checks every page path of the request; the request comes back unchanged.
Result<CoverParams> fixCoverParamsPaths(const CoverParams& params);

// Moves a cover written under a substitute's name beside the file the request
// named (or into the request's OutputFolder), under the name that file would
// have given it (never overwriting: the first free numbered name is used,
// moveToFreeName). Returns where the cover is; a failed move leaves it where
// it was written and returns that path.
std::string restoreCoverOutputLocation(const std::string& written,
                                       const std::vector<spaceFixPair>& fixes,
                                       const CoverParams& params);

// Moves a cover written inside `transientFolder` (a folder removed when the
// program closes, such as the browser host's uploads) to the desktop folder
// under its own name (first free numbered name), so that the cover outlives
// its source. Returns where the cover is; a failed move leaves it in place.
std::string keepCoverOutOfTransientFolder(const std::string& written,
                                          const std::string& transientFolder);

// Rename, or copy and remove the source when renaming fails.
Status spaceFixMoveFile(const std::string& source, const std::string& destination);
// Copies all bytes and flushes them to the storage device.
Status spaceFixCopyFile(const std::string& source, const std::string& destination);

// Case-insensitive path comparison (Unicode simple case folding).
bool SamePathIgnoringCase(const std::string& a, const std::string& b);

}  // namespace quarvel
