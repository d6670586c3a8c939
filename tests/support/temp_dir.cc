/*
 * Gives tests throwaway folders, a redirected environment and a way to run other programs without
 * a shell. The override owns two scratch folders and points the environment at them, and the
 * runner keeps a child's input and output in a scratch folder that goes when it returns. Scratch
 * folders are made under the current TMPDIR, so one made while an override is in force lies inside
 * the overridden folder.
 */
#include "support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/process_temp.h"

extern char** environ;

namespace quarvel::testing {

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X characters in place, so it needs a writable string and the result is
  // read back from it.
  std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // A test may have taken rights away from the folder; without them its entries could not be
  // removed. The error code keeps both calls from throwing file errors out of a destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

TempDirOverride::TempDirOverride() {
  if (const char* t = std::getenv("TMPDIR")) {
    saved_ = t;
    hadSaved_ = true;
  }
  // Both scratch folders are members and so exist before this body runs, which places them under
  // the old TMPDIR.
  setenv("TMPDIR", dir_.path().c_str(), 1);
  if (const char* t = std::getenv("XDG_STATE_HOME")) {
    savedState_ = t;
    hadSavedState_ = true;
  }
  setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
}

// The environment is put back before the members go, so the variables stop naming the folders
// before these are deleted.
TempDirOverride::~TempDirOverride() {
  if (hadSaved_) {
    setenv("TMPDIR", saved_.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  if (hadSavedState_) {
    setenv("XDG_STATE_HOME", savedState_.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

std::vector<std::string> TempDirOverride::Entries() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = e.path().filename().string();
    // A process's own temporary folder (this one's, or a forked child's)
    // stands for what is in it.
    if (ProcessTempDirOwner(name) != 0 && e.is_directory()) {
      for (const auto& inner : std::filesystem::directory_iterator(e.path())) {
        out.push_back(inner.path().filename().string());
      }
      continue;
    }
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

CommandResult RunCommand(const std::vector<std::string>& argv) { return RunCommand(argv, ""); }

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
  ScratchDir dir;
  // Files instead of pipes: the child can write any amount without blocking on a reader, and
  // waiting for it first is enough.
  std::string inPath = dir.File("in"), outPath = dir.File("out"), errPath = dir.File("err");
  {
    std::ofstream in(inPath, std::ios::binary);
    in << input;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = 0;
  CommandResult r;
  if (posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, the same as one that could not be started.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  auto slurp = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  return r;
}

int StartCommand(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, cargv[0], &fa, nullptr, cargv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int WaitCommand(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // Still encoded: callers need WIFEXITED and WEXITSTATUS to get at the exit code.
  return status;
}

}  // namespace quarvel::testing
