// SIGINT, SIGTERM and SIGHUP as a request to stop in order (a host's close
// hooks run, a command-line call removes its temporary files) instead of
// ending the process on the spot.
//
// The handler is installed once at start, before any thread exists; whichever
// thread the kernel then picks only notes the signal in a pipe, and a watcher
// thread hands it to the host. No signal mask is changed, so programs the host
// starts get the usual signals. A second signal ends the process at once (for
// a host that no longer answers).
#pragma once

#include <functional>
#include <thread>

namespace quarvel {

// Installs the handler (again is harmless).
void InstallStopSignals();

// Calls `onStop` (on a thread of its own) when SIGINT, SIGTERM or SIGHUP
// arrives; watching ends when the object goes.
class StopSignalWatch {
 public:
  explicit StopSignalWatch(std::function<void(int signal)> onStop);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  int cancel_[2] = {-1, -1};
  std::thread thread_;
};

// Ends the process as `signal` ends it by default, so that the parent sees the
// usual status (e.g. 128 + 15 in a shell). For a watcher that has finished its
// orderly stop.
[[noreturn]] void EndBySignal(int signal);

}  // namespace quarvel
