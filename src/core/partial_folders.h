// The folders where this program writes partial files beside their final
// place (covers beside their sources), remembered in the state folder
// ("quarvel_partial_folders", one folder a line), so that a start can clear
// them of what killed writers left there, not only the next cover written
// in that folder.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

// Remembers `folder` unless it is already (a name holding a line break is
// never remembered).
void RememberPartialFolder(const std::string& folder);

// The folders remembered now, in the order first remembered.
std::vector<std::string> RememberedPartialFolders();

// Removes, in every remembered folder, partial files of writers that no
// longer run and claims no one holds (core/process_temp.h,
// core/files_claim.h), then forgets the folders that hold none of either.
void SweepRememberedPartialFolders();

}  // namespace quarvel
