/*
 * Opens loopback connections that keep a server busy while sending it little or nothing, and reads
 * or sets the process limits such a case depends on. The trickling kind fills its socket and
 * offset lists in the constructor and then hands them to one thread, which alone touches them
 * until the destructor has joined it. Only a stop flag and a count of ended connections change
 * under both sides, so they are atomic. The idle kind needs no thread and just holds its sockets.
 */
#include "support/slow_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace quarvel::testing {

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// `trickle` must not be empty, since its length is the divisor that picks each next byte.
TricklingClients::TricklingClients(int port, int count, std::string trickle, int pauseMs, std::string opening)
    : port_(port), head_(std::move(trickle)), pauseMs_(pauseMs), opening_(std::move(opening)) {
  auto open = [this] {
    int fd = ConnectLoopback(port_);
    if (fd >= 0 && !opening_.empty()) ::send(fd, opening_.data(), opening_.size(), MSG_NOSIGNAL);
    return fd;
  };
  for (int i = 0; i < count; ++i) {
    fds_.push_back(open());
    sent_.push_back(0);
  }
  // Started last, once both lists are full, so the thread needs no lock for them.
  thread_ = std::thread([this, open] {
    while (!stop_.load()) {
      for (size_t i = 0; i < fds_.size(); ++i) {
        if (fds_[i] < 0) fds_[i] = open();
        if (fds_[i] < 0) continue;
        const char byte = head_[sent_[i] % head_.size()];
        // MSG_DONTWAIT keeps one full socket from holding up the others; MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE.
        if (::send(fds_[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
          // Ended by the server: a new connection starts over.
          ::close(fds_[i]);
          fds_[i] = -1;
          sent_[i] = 0;
          ended_.fetch_add(1);
          continue;
        }
        ++sent_[i];
      }
      // Sleeping in steps of 10 ms lets the destructor's join return soon, not after a whole
      // pause.
      for (int slept = 0; slept < pauseMs_ && !stop_.load(); slept += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  });
}

TricklingClients::~TricklingClients() {
  stop_.store(true);
  thread_.join();
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

IdleClients::IdleClients(int port, int count) {
  for (int i = 0; i < count; ++i) {
    int fd = ConnectLoopback(port);
    if (fd >= 0) fds_.push_back(fd);
  }
}

IdleClients::~IdleClients() {
  for (int fd : fds_) ::close(fd);
}

bool RaiseFileLimit(int wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= static_cast<rlim_t>(wanted)) return true;
  if (limit.rlim_max < static_cast<rlim_t>(wanted)) return false;
  limit.rlim_cur = static_cast<rlim_t>(wanted);
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Gives -1 when there is no VmRSS line to read, as for a process that has gone.
long ResidentBytes(int pid) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : "/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb * 1024;
    }
  }
  return -1;
}

}  // namespace quarvel::testing
