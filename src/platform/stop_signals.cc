#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace quarvel {

namespace {

int gNotePipe[2] = {-1, -1};
std::once_flag gInstalled;

extern "C" void noteStopSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  if (gNotePipe[1] >= 0) (void)!::write(gNotePipe[1], &byte, 1);
  errno = saved;
}

void installOnce() {
  if (::pipe2(gNotePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks for an orderly stop; the handler is then reset, so
  // that a second one ends the process the usual way.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallStopSignals() { std::call_once(gInstalled, installOnce); }

StopSignalWatch::StopSignalWatch(std::function<void(int)> onStop) {
  InstallStopSignals();
  if (::pipe2(cancel_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this, onStop = std::move(onStop)] {
    pollfd fds[2] = {{gNotePipe[0], POLLIN, 0}, {cancel_[0], POLLIN, 0}};
    for (;;) {
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & (POLLIN | POLLHUP))) return;
      if (fds[0].revents & POLLIN) {
        unsigned char byte = 0;
        if (::read(gNotePipe[0], &byte, 1) == 1) {
          onStop(byte);
          return;
        }
      }
    }
  });
}

void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // a signal whose default is not to end the process
}

StopSignalWatch::~StopSignalWatch() {
  if (cancel_[1] >= 0) ::close(cancel_[1]);  // wakes the watcher
  if (thread_.joinable()) thread_.join();
  if (cancel_[0] >= 0) ::close(cancel_[0]);
}

}  // namespace quarvel
