// Clients that starve a server if it lets them: connections that trickle
// their request head a byte at a time, or connect and send nothing. Each
// opens its connections at once and keeps them until it goes.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::testing {

// A connected loopback socket to `port`, or -1.
int ConnectLoopback(int port);

// `count` connections that each send `opening` at once and then `trickle`
// one byte at a time (over and over), every `pauseMs` milliseconds, from one
// thread, until destroyed (and begin again on a new connection when the
// server ends one).
class TricklingClients {
 public:
  TricklingClients(int port, int count, std::string trickle, int pauseMs = 300, std::string opening = "");
  ~TricklingClients();
  // Connections the server has ended so far.
  int ended() const { return ended_.load(); }

 private:
  int port_;
  std::string head_;
  int pauseMs_;
  std::string opening_;
  std::vector<int> fds_;
  std::vector<size_t> sent_;
  std::atomic<bool> stop_{false};
  std::atomic<int> ended_{0};
  std::thread thread_;
};

// `count` connections that send nothing.
class IdleClients {
 public:
  IdleClients(int port, int count);
  ~IdleClients();
  int opened() const { return static_cast<int>(fds_.size()); }

 private:
  std::vector<int> fds_;
};

// Raises this process's open-file limit to at least `wanted`; false when the
// hard limit does not allow it.
bool RaiseFileLimit(int wanted);

// The resident memory of process `pid` (0: this one) in bytes.
long ResidentBytes(int pid = 0);

}  // namespace quarvel::testing
