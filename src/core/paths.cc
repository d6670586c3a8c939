/*
 * Finds the program's folders from the environment, the password database and the running
 * executable, and handles paths as text. Locations are worked out again on each call; the one
 * value kept is the path given to SetProgramPath, which no lock guards. Only UserTempDir creates a
 * folder, and it alone reports failure as an error; the others fall back to another place or to an
 * empty string.
 */
#include "core/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

std::string JoinPath(const std::string& dir, const std::string& name) {
  // Without this an empty folder would turn a relative name into one under the root.
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string DirName(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  // The leading slash is itself the folder here: "/etc" gives "/", not an empty string.
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

// A path that ends in a slash has an empty last element: "/a/b/" gives "".
std::string BaseName(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string LexicallyNormal(const std::string& path) {
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t at = 0;
  // The pass with at equal to the size sees an empty piece, which is dropped; end + 1 then lies
  // past the size and ends the loop.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." takes back the name before it but not an earlier "..", so "../../a" stays whole.
      // Where that name is a symbolic link, the result can lead elsewhere than the original path.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (rooted) continue;  // "/.." is "/"
    }
    parts.push_back(std::move(part));
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() ? "." : out;
}

std::string WorkingDirectory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return LexicallyNormal(path);
  const std::string cwd = WorkingDirectory();
  // An empty folder must not reach JoinPath, which would hand back the relative path as if it were
  // the answer.
  return cwd.empty() ? "" : LexicallyNormal(JoinPath(cwd, path));
}

std::string RunningExecutable() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length has to come from n.
  return std::string(buf, static_cast<size_t>(n));
}

Result<std::string> UserTempDir() {
  const char* env = std::getenv("TMPDIR");
  // A $TMPDIR that is set is used as given; the steps below concern only the folder under /tmp.
  if (env && *env) return std::string(env);

  uid_t uid = getuid();
  std::string dir = "/tmp/quarvel-" + std::to_string(uid);
  // An existing entry is accepted for now, as an earlier run may have made it; the checks below
  // decide whether it is usable.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Errorf("임시 폴더를 만들지 못했습니다: %s", {std::strerror(errno)});
  }
  struct stat st {};
  // lstat describes a symbolic link itself rather than its target, so a link fails the folder test
  // below.
  if (lstat(dir.c_str(), &st) != 0) {
    return Errorf("임시 폴더를 확인하지 못했습니다: %s", {std::strerror(errno)});
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid) {
    return Errorf("임시 폴더를 안전하게 쓸 수 없습니다: %s", {dir});
  }
  // A folder of the user's own with mode 0755 has 055 left under the mask; it is tightened to 0700
  // and refused only when that fails.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    return Errorf("임시 폴더를 안전하게 쓸 수 없습니다: %s", {dir});
  }
  return dir;
}

std::string UserStateDir() {
  // A relative value is to be ignored, as for the other XDG folders.
  const char* env = std::getenv("XDG_STATE_HOME");
  std::string base = (env && env[0] == '/') ? std::string(env) : JoinPath(HomeDir(), ".local/state");
  return JoinPath(base, "quarvel");
}

std::string UserCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return JoinPath(xdg, "quarvel");
  // Goes by $HOME alone, without HomeDir's fallback to the password database.
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return JoinPath(home, ".cache/quarvel");
  return "";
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
  return RunningExecutable();
}

std::string ExecutableDir() {
  const std::string program = ProgramPath();
  // DirName would turn an empty path into ".", the working folder, hence the separate case.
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
  // A settings file of a few lines; anything far larger is not one.
  Result<std::string> text = ReadFileBounded(JoinPath(base, "user-dirs.dirs"), 1 << 20);
  if (!text) return "";
  size_t at = 0;
  while (at < text->size()) {
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(at, end - at);
    at = end + 1;
    const std::string key = "XDG_DESKTOP_DIR=";
    // Matches only at the very start of a line, so commented-out or indented entries are passed
    // over.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // Five is the length of "$HOME": with home "/home/u", "$HOME/Desktop" becomes
    // "/home/u/Desktop".
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    // A value that is still not absolute does not end the search; a later line may supply one.
    if (!v.empty() && v[0] == '/') return v;
  }
  return "";
}

}  // namespace

std::string DesktopDir() {
  const std::string home = HomeDir();
  const char* env = std::getenv("XDG_DESKTOP_DIR");
  // The order is the preference. All three candidates are built before the loop, so the settings
  // file is read even when the variable already names a folder.
  for (const std::string& candidate :
       {std::string(env ? env : ""), XdgDesktopFromUserDirs(home), JoinPath(home, "Desktop")}) {
    if (IsDirectory(candidate)) return candidate;
  }
  return home;
}

}  // namespace quarvel
