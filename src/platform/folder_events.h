// What happens in one folder, as the kernel tells it (inotify): the names of
// files closed after writing or moved in, which are complete at once, and a
// wake-up as soon as anything changes. Where no events come (a folder shared
// over the network, or no inotify) the caller's periodic rescan still finds
// everything; events only make it sooner.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quarvel {

class FolderEvents {
 public:
  explicit FolderEvents(const std::string& dir);
  ~FolderEvents();
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  // Waits up to `timeout` for a change in the folder or a Wake(); gives the
  // names closed after writing or moved in since the last call.
  std::vector<std::string> Wait(std::chrono::milliseconds timeout);
  // Ends a Wait() now (from any thread).
  void Wake();

 private:
  int inotify_ = -1;
  int wake_[2] = {-1, -1};
};

}  // namespace quarvel
