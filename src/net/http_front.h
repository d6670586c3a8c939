// A front for the HTTP library's server that slow or idle clients cannot
// starve. Left to itself the library gives every connection a worker for its
// whole life, and its read time-out starts again with every byte: a client
// that trickles its head, or only stays connected, holds a worker a call
// needs. Here one thread accepts every connection and reads each request's
// head (and a small body) itself, against deadlines; only a request that has
// arrived goes to a worker, which hands it to the library's routes and gives
// the connection back for its next request. A request whose body is still to
// come (a large or streamed one: uploads) goes to workers of its own, so that
// a slow body can only ever hold those, never the ones that answer calls.
// Connections waiting in the front are bounded: beyond the bound the oldest
// idle one is closed.
//
// Rules of the front, for every host that uses it:
//   - a head must arrive within `headDeadline` of the connection (or of the
//     first byte of a later request on it), within `maxHeadBytes`;
//   - a body must keep moving: `bodySilence` without a byte ends it;
//   - a repeated Host or Origin, or an empty Origin, is refused with 403
//     (net/request_head_text.h).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/files.h"

namespace quarvel {

// The library's server with its request reader opened to the front.
class FrontedServer : public httplib::Server {
 public:
  using httplib::Server::process_request;
  // The library ends a streamed answer (an event stream) as soon as it sees
  // no listening socket of its own. The front listens in its place, so it
  // tells the library while it serves (`listener`, never closed by the
  // library, which does not run its own loop) and when it stops (-1).
  void SetServing(int listener) { svr_sock_ = listener; }
};

struct HttpFrontOptions {
  size_t workers = 8;      // for requests that have arrived whole
  size_t bodyWorkers = 2;  // for requests whose body is still to be read
  size_t maxWaitingConnections = 256;
  std::chrono::milliseconds headDeadline{2000};
  std::chrono::milliseconds keepAlive{5000};  // idle between two requests
  std::chrono::milliseconds bodySilence{5000};
  std::chrono::milliseconds writeStall{5000};
  size_t maxHeadBytes = 32 << 10;
  size_t bodyReadAhead = 64 << 10;  // bodies up to this size arrive in the front
  int backlog = 512;
  bool noDelay = true;  // TCP_NODELAY: an answer's body does not wait for the head's acknowledgement
  // The text of a refusal the front answers itself (400, 403, 408, 431, 503).
  std::function<std::string(int status)> refusalText;
};

class HttpFront {
 public:
  HttpFront(FrontedServer& server, HttpFrontOptions options);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Listens on 127.0.0.1:`port` (0: any free port), without sharing the
  // port with another listener; gives the port.
  Result<int> Bind(int port);
  // Serves until Stop; returns once every request handed to a worker has
  // been answered. False when serving could not go on (no event queue).
  bool Run();
  // From any thread, also before Run: takes no more connections and closes
  // those waiting in the front; requests under way are answered, then their
  // connections close.
  void Stop();

  // Connections in the front now (for tests).
  size_t WaitingCount() const { return waitingCount_.load(); }

 private:
  struct Conn;
  struct Handed {
    UniqueFd fd;
    std::string bytes;
    uint64_t requestBytes = 0;  // head and body, when the body's length is known
    bool lengthKnown = false;
  };

  void work(bool bodies);
  void serve(Handed h);
  void giveBack(UniqueFd fd, std::string bytes);
  void wake();

  // The loop's own parts (http_front.cc).
  class Loop;

  FrontedServer& server_;
  HttpFrontOptions options_;
  UniqueFd listener_;
  UniqueFd wakeFd_;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> waitingCount_{0};

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Handed> handed_;    // arrived requests waiting for a worker
  std::deque<Handed> bodies_;    // requests whose body is still to come
  std::deque<std::pair<UniqueFd, std::string>> returned_;  // kept-alive connections back from workers
  bool workersEnd_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quarvel
