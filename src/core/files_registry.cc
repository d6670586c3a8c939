#include "core/files_registry.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <set>
#include <thread>

namespace quarvel {
namespace {

std::mutex& RegisterMutex() {
  static std::mutex mu;
  return mu;
}

// Never destroyed: a stop signal may sweep it while static objects are torn
// down at exit.
std::set<std::string>& Register() {
  static auto* files = new std::set<std::string>();
  return *files;
}

}  // namespace

void TrackLiveFile(const std::string& path) {
  if (path.empty()) return;
  std::lock_guard<std::mutex> lock(RegisterMutex());
  Register().insert(path);
}

void ForgetLiveFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(RegisterMutex());
  Register().erase(path);
}

std::vector<std::string> LiveFiles() {
  std::lock_guard<std::mutex> lock(RegisterMutex());
  return {Register().begin(), Register().end()};
}

bool CreateTracked(const std::string& path, const std::function<bool()>& create) {
  std::lock_guard<std::mutex> lock(RegisterMutex());
  if (!create()) return false;
  Register().insert(path);
  return true;
}

void RemoveLiveFilesAndHold() {
  RegisterMutex().lock();  // released only by the end of the process
  for (const std::string& path : Register()) ::unlink(path.c_str());
  Register().clear();
}

namespace {

int g_stopPipe[2] = {-1, -1};

// Runs on whichever thread the signal hits (libraries start threads of their
// own before main): it only hands the signal to the watcher.
void OnStopSignal(int sig) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  (void)!::write(g_stopPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void RemoveLiveFilesOnStopSignals() {
  if (g_stopPipe[0] >= 0 || ::pipe2(g_stopPipe, O_CLOEXEC) != 0) return;
  std::thread([] {
    unsigned char byte = 0;
    while (::read(g_stopPipe[0], &byte, 1) != 1) {
    }
    int sig = byte;
    RemoveLiveFilesAndHold();
    // End as the signal itself would have ended the process, so that the
    // caller sees the usual status (e.g. 128 + 15 in a shell).
    ::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
  }).detach();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace quarvel
