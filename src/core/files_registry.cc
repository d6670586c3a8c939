#include "core/files_registry.h"

#include <unistd.h>

#include <mutex>
#include <set>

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

}  // namespace quarvel
