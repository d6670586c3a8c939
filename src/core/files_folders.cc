// The folder part of the file door (core/files.h): making, listing and
// removing folders.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/system_error.h"

namespace quarvel {

Status MakeDirAll(const std::string& dir, mode_t mode) {
  auto failed = [&](const std::string& at, int err) {
    return Errorf("폴더를 만들지 못했습니다: %s: %s", {at, std::strerror(err)});
  };
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (part.empty() || part.back() == '/') continue;
    if (::mkdir(part.c_str(), mode) == 0) continue;
    if (errno != EEXIST) return failed(part, errno);
    struct stat st {};
    if (::stat(part.c_str(), &st) != 0) return failed(part, errno);
    if (!S_ISDIR(st.st_mode)) return failed(part, ENOTDIR);
  }
  return Status::Ok();
}

// ---- Private folders ----

Result<std::string> CreateUniqueFolder(const std::string& dir, const std::string& prefix) {
  std::string pattern = JoinPath(dir, prefix + "XXXXXX");
  if (!::mkdtemp(pattern.data())) return SystemError();
  return pattern;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  return names;
}

std::vector<FolderFile> FolderFiles(const std::string& dir) {
  std::vector<FolderFile> files;
  for (std::string& name : FolderEntries(dir)) {
    auto facts = StatFile(JoinPath(dir, name));
    if (facts && facts->regular) files.push_back({std::move(name), *facts});
  }
  return files;
}

Result<std::string> MoveAside(const std::string& path, const std::string& suffix) {
  const std::string kept = path + suffix;
  Status moved;
  std::string name;
  for (int n = 1; n <= 100; ++n) {
    name = n == 1 ? kept : kept + "." + std::to_string(n);
    moved = RenameNoReplace(path, name);
    if (moved || !FileExists(name)) break;  // moved, or failed for another reason than a taken name
  }
  if (!moved) return moved.error();
  return name;
}

void RemoveEmptyFolderQuietly(const std::string& dir) {
  if (!dir.empty()) ::rmdir(dir.c_str());
}

void RemoveTreeQuietly(const std::string& dir) {
  if (dir.empty()) return;
  // Depth first, so that each folder is empty when it is reached; FTW_PHYS
  // reports a link as itself.
  ::nftw(dir.c_str(), [](const char* path, const struct stat*, int type, struct FTW*) {
    // Plain unlink: the register may be held by a process that is ending.
    if (type == FTW_DP) {
      ::rmdir(path);
    } else {
      ::unlink(path);
    }
    return 0;
  }, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace quarvel
