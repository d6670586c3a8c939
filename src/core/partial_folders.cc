/*
 * Keeps a list of folders in a text file and, on a sweep, cleans those folders and writes the list
 * anew. Nothing is cached: each public function reads the file afresh while holding one mutex
 * until it is done. That mutex is not recursive, so these functions must not call one another.
 * Results of writing are dropped, so a list that cannot be saved does not fail the caller.
 */
#include "core/partial_folders.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/paths.h"
#include "core/process_temp.h"

namespace quarvel {
namespace {

// Beyond this many folders the oldest are forgotten.
constexpr size_t kMostFolders = 256;
constexpr uint64_t kListLimit = 1 << 20;

std::string ListPath() { return JoinPath(UserStateDir(), "quarvel_partial_folders"); }

std::mutex& ListMutex() {
  static std::mutex mu;
  return mu;
}

// The caller holds ListMutex. A list that cannot be read counts as empty; repeated lines keep
// their first place, so the order stays oldest first.
std::vector<std::string> ReadList() {
  std::vector<std::string> folders;
  auto text = ReadFileBounded(ListPath(), kListLimit);
  if (!text) return folders;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::find(folders.begin(), folders.end(), line) == folders.end()) {
      folders.push_back(line);
    }
  }
  return folders;
}

// Whether the folder holds a partial file or a claim file of this program.
bool HoldsOurs(const std::string& folder) {
  for (const std::string& name : FolderEntries(folder)) {
    if (PartialFileOwner(name) != 0 || IsClaimFileName(name)) return true;
  }
  return false;
}

}  // namespace

void RememberPartialFolder(const std::string& folder) {
  // A line break would make one folder read back as two.
  if (folder.empty() || folder.find('\n') != std::string::npos) return;
  std::lock_guard<std::mutex> lock(ListMutex());
  std::vector<std::string> folders = ReadList();
  if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
  (void)MakeDirAll(UserStateDir(), 0700);
  (void)AppendNoFollow(ListPath(), folder + "\n");
}

std::vector<std::string> RememberedPartialFolders() {
  std::lock_guard<std::mutex> lock(ListMutex());
  return ReadList();
}

void SweepRememberedPartialFolders() {
  std::lock_guard<std::mutex> lock(ListMutex());
  std::vector<std::string> folders = ReadList();
  if (folders.empty()) return;
  std::vector<std::string> kept;
  for (const std::string& folder : folders) {
    (void)SweepDeadPartialFiles(folder);
    (void)SweepUnheldClaims(folder);
    // Checked after both sweeps, so only what they left behind, such as a running writer's file,
    // keeps a folder listed.
    if (HoldsOurs(folder)) kept.push_back(folder);
  }
  // The oldest stand first: of 300 kept folders the first 44 go. The limit is applied only here,
  // not when a folder is added.
  if (kept.size() > kMostFolders) kept.erase(kept.begin(), kept.end() - kMostFolders);
  std::string text;
  for (const std::string& folder : kept) text += folder + "\n";
  if (text.empty()) {
    RemoveQuietly(ListPath());
  } else {
    (void)WriteFileWhole(ListPath(), text);
  }
}

}  // namespace quarvel
