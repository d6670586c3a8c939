#include "platform/folder_events.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace quarvel {

FolderEvents::FolderEvents(const std::string& dir) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ >= 0 && ::inotify_add_watch(inotify_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
    ::close(inotify_);
    inotify_ = -1;
  }
}

FolderEvents::~FolderEvents() {
  for (int fd : {inotify_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void FolderEvents::Wake() {
  if (wake_[1] < 0) return;
  const char byte = 1;
  (void)!::write(wake_[1], &byte, 1);  // a full pipe wakes all the same
}

std::vector<std::string> FolderEvents::Wait(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  int r = ::poll(fds, 2, static_cast<int>(timeout.count()));
  std::vector<std::string> finished;
  if (r <= 0) return finished;
  char buffer[8192];
  while (wake_[0] >= 0 && ::read(wake_[0], buffer, sizeof buffer) > 0) {
  }
  for (;;) {
    ssize_t n = inotify_ >= 0 ? ::read(inotify_, buffer, sizeof buffer) : -1;
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      if (e->len > 0 && (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) finished.emplace_back(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  return finished;
}

}  // namespace quarvel
