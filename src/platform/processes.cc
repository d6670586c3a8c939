/*
 * Launches a program with posix_spawn and returns as soon as the spawn call does, leaving a
 * detached thread to collect the exit.
 */
#include "platform/processes.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "core/system_error.h"

namespace quarvel {

Status StartDetached(const std::string& path, const std::vector<std::string>& args,
                     const std::string& workingDir) {
  std::vector<char*> argv;
  // The pointers borrow from `path` and `args`, which outlive the spawn call; the null entry ends
  // the list.
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child gets an empty signal mask and the default handlers of the
  // signals this process watches, whatever the host has set up.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Exec resets caught signals by itself but keeps ignored ones ignored, so they are named here.
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags the mask and default set stored in `attr` have no effect.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());

  pid_t pid = 0;
  // `path` is not searched for in PATH. Failure comes back as the return value, not through errno.
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return SystemError(rc);
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return Status::Ok();
}

}  // namespace quarvel
