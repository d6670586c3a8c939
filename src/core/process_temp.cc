#include "core/process_temp.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/files_registry.h"
#include "core/paths.h"

namespace quarvel {
namespace {

constexpr const char* kPrefix = "quarvel-";

std::mutex& FolderMutex() {
  static std::mutex mu;
  return mu;
}

// The folder made by this process (empty before first use).
std::string& MadeFolder() {
  static auto* path = new std::string();
  return *path;
}

// Set once the process has removed its folder for good.
bool& Ended() {
  static bool ended = false;
  return ended;
}

std::string FolderPrefix() { return std::string(kPrefix) + std::to_string(::getpid()) + "-"; }

}  // namespace

Result<std::string> ProcessTempDir() {
  auto base = UserTempDir();
  if (!base) return base.error();
  std::lock_guard<std::mutex> lock(FolderMutex());
  if (Ended()) return Error("프로그램이 끝나는 중입니다");
  std::string& made = MadeFolder();
  if (!made.empty() && DirName(made) == *base && IsDirectory(made)) return made;
  auto folder = CreateUniqueFolder(*base, FolderPrefix());
  if (!folder) return folder.error();
  made = *folder;
  return made;
}

pid_t ProcessTempDirOwner(const std::string& name) {
  const std::string prefix = kPrefix;
  if (name.rfind(prefix, 0) != 0) return 0;
  size_t at = prefix.size();
  size_t end = at;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  // Digits, a dash and the six characters of the unique part.
  if (end == at || end - at > 9 || end + 7 != name.size() || name[end] != '-') return 0;
  long pid = std::strtol(name.substr(at, end - at).c_str(), nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool IsProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  // EPERM: it runs, under another user.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

namespace {

// Offers `remove` each entry of `folder` whose name gives an owner
// (`ownerOf`) that is not this process and no longer runs, and that is this
// user's folder (`folders`) or regular file, never a link; gives how many it took.
int SweepEnded(const std::string& folder, pid_t (*ownerOf)(const std::string&),
               const ProcessAlive& alive, bool folders,
               const std::function<bool(const std::string&)>& remove) {
  int removed = 0;
  for (const std::string& name : FolderEntries(folder)) {
    const pid_t owner = ownerOf(name);
    if (owner == 0 || owner == ::getpid() || alive(owner)) continue;
    const std::string path = JoinPath(folder, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
    if (folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
    if (remove(path)) ++removed;
  }
  return removed;
}

}  // namespace

int SweepDeadProcessTempDirs(const std::string& tempDir, const ProcessAlive& alive) {
  return SweepEnded(tempDir, ProcessTempDirOwner, alive, /*folders=*/true,
                    [](const std::string& path) {
                      RemoveTreeQuietly(path);
                      return true;
                    });
}

std::string PartialFilePattern(const std::string& folder) {
  return JoinPath(folder, "." + FolderPrefix() + "XXXXXX");
}

pid_t PartialFileOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  return ProcessTempDirOwner(name.substr(1));
}

int SweepDeadPartialFiles(const std::string& folder, const ProcessAlive& alive) {
  return SweepEnded(folder, PartialFileOwner, alive, /*folders=*/false,
                    [](const std::string& path) {
                      // Not one a writer of another machine sharing the folder still writes.
                      return !IsBeingWritten(path) && RemoveFile(path).ok();
                    });
}

void SweepDeadProcessTempDirs() {
  auto base = UserTempDir();
  if (base) (void)SweepDeadProcessTempDirs(*base);
}

void RemoveProcessTempDir() {
  std::lock_guard<std::mutex> lock(FolderMutex());
  std::string& made = MadeFolder();
  if (made.empty()) return;
  RemoveTreeQuietly(made);
  made.clear();
}

void RemoveProcessTempFilesAndHold() {
  RemoveLiveFilesAndHold();
  std::lock_guard<std::mutex> lock(FolderMutex());
  Ended() = true;
  RemoveTreeQuietly(MadeFolder());
  MadeFolder().clear();
}

}  // namespace quarvel
