// The window opener of quarvel (see shell/entry.h): the desktop window runs
// in quarvel-window, so that this program never loads GTK and WebKit.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/paths.h"
#include "shell/hosts.h"

namespace quarvel {

namespace {

constexpr const char* kWindowProgram = "quarvel-window";
// Names this program to the window program (see ProgramPath in core/paths.h).
constexpr const char* kProgramVariable = "QUARVEL_PROGRAM";

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The window program beside this one, else in ../lib/quarvel; "" if neither.
std::string FindWindowProgram(const std::string& self) {
  const std::string dir = DirName(self);
  for (const std::string& candidate :
       {JoinPath(dir, kWindowProgram), JoinPath(dir, std::string("../lib/quarvel/") + kWindowProgram)}) {
    if (CanExecute(candidate)) return LexicallyNormal(candidate);
  }
  return "";
}

}  // namespace

Result<int> StartWindowProgram(const HostOptions& /*options*/, char** argv) {
  if (!DisplayNamed()) return Error("화면(디스플레이)이 없어 창을 열 수 없습니다");
  const std::string self = RunningExecutable();
  const std::string program = self.empty() ? "" : FindWindowProgram(self);
  if (program.empty()) {
    return Error("창 프로그램(" + std::string(kWindowProgram) + ")이 없어 창을 열 수 없습니다");
  }
  std::vector<char*> args{const_cast<char*>(program.c_str())};
  for (char** a = argv + 1; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  // The stop signals are blocked for their watcher thread; the window
  // program installs its own watch and must start with them deliverable.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  setenv(kProgramVariable, self.c_str(), 1);
  execv(program.c_str(), args.data());
  unsetenv(kProgramVariable);
  const int err = errno;
  return Error("창 프로그램을 시작할 수 없습니다 (" + program + ": " + std::strerror(err) + ")");
}

}  // namespace quarvel
