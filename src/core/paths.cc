/*
 * Splits and joins paths as plain text, and finds the temporary, program, home and desktop folders
 * by trying sources in a fixed order. An environment variable counts only when it is set and not
 * empty. ExecutableDir depends on ProgramPath, which prefers a path stored earlier by
 * SetProgramPath over asking the system.
 */
#include "core/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// "a" gives ".", "/a" gives "/", and "a/b/" gives "a/b", as a trailing slash is not stripped
// first.
std::string DirName(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

std::string BaseName(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

Result<std::string> UserTempDir() {
  const char* env = std::getenv("TMPDIR");
  if (env && *env) return std::string(env);

  uid_t uid = getuid();
  std::string dir = "/tmp/quarvel-" + std::to_string(uid);
  // A folder left by an earlier run is accepted here and must pass the checks below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Errorf("임시 폴더를 만들지 못했습니다: %s", {std::strerror(errno)});
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link under this name fails the folder test below
  // instead of passing as its target.
  if (lstat(dir.c_str(), &st) != 0) {
    return Errorf("임시 폴더를 확인하지 못했습니다: %s", {std::strerror(errno)});
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid) {
    return Errorf("임시 폴더를 안전하게 쓸 수 없습니다: %s", {dir});
  }
  // Runs only once the owner is known to be this user; a folder with mode 0755, say, is narrowed
  // to 0700.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    return Errorf("임시 폴더를 안전하게 쓸 수 없습니다: %s", {dir});
  }
  return dir;
}

namespace {
std::string& handingProgram() {
  static std::string path;
  return path;
}
}  // namespace

void SetProgramPath(std::string path) { handingProgram() = std::move(path); }

std::string ProgramPath() {
  if (!handingProgram().empty()) return handingProgram();
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink adds no terminating zero, so the length must come from n.
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDir() {
  const std::string program = ProgramPath();
  return program.empty() ? "" : DirName(program);
}

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (struct passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

namespace {

// Reads XDG_DESKTOP_DIR from ~/.config/user-dirs.dirs ("$HOME/Desktop" form).
std::string XdgDesktopFromUserDirs(const std::string& home) {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string base = (cfg && *cfg) ? cfg : JoinPath(home, ".config");
  std::ifstream in(JoinPath(base, "user-dirs.dirs"));
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home "/home/u", "$HOME/Desktop" becomes "/home/u/Desktop". A value that is still not
    // absolute is skipped and the search goes on.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return "";
}

}  // namespace

std::string DesktopDir() {
  const std::string home = HomeDir();
  const char* env = std::getenv("XDG_DESKTOP_DIR");
  // The first candidate that is an existing folder wins, so a stale setting falls through to the
  // next; the home folder is the last resort.
  for (const std::string& candidate :
       {std::string(env ? env : ""), XdgDesktopFromUserDirs(home), JoinPath(home, "Desktop")}) {
    if (IsDirectory(candidate)) return candidate;
  }
  return home;
}

}  // namespace quarvel
