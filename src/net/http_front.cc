#include "net/http_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "core/format.h"
#include "net/front_stream.h"
#include "net/request_head_text.h"

namespace quarvel {

namespace {

using Clock = std::chrono::steady_clock;

// How long a refused connection is read and dropped after its answer, so
// that closing it with unread bytes does not reset the answer away.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr auto kSweepEvery = std::chrono::milliseconds(50);
constexpr size_t kAcceptsPerTurn = 64;

const char* reasonOf(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

}  // namespace

// A connection while it is in the front.
struct HttpFront::Conn {
  enum class State { kHead, kBody, kIdle, kDraining };
  UniqueFd fd;
  std::string bytes;
  State state = State::kHead;
  Clock::time_point since;     // entered its state (its age for the bound)
  Clock::time_point deadline;  // when it is closed unless something happens
  size_t requestBytes = 0;     // kBody: head and body together
  uint64_t drained = 0;
};

class HttpFront::Loop {
 public:
  explicit Loop(HttpFront& front) : f_(front), o_(front.options_) {}
  ~Loop() {
    if (epoll_ >= 0) ::close(epoll_);
  }

  bool Run();

 private:
  void watch(int fd, uint32_t events, int op = EPOLL_CTL_ADD) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    ::epoll_ctl(epoll_, op, fd, &e);
  }
  void add(UniqueFd fd, std::string bytes, Conn::State state);
  void close(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    conns_.erase(fd);
    f_.waitingCount_.store(conns_.size());
  }
  void acceptAll();
  bool makeRoom();
  void readFrom(int fd);
  void advance(Conn& c);
  void hand(Conn& c, bool lengthKnown);
  void refuse(Conn& c, int status);
  void sweep();
  void takeReturned();
  void closeEverything();

  HttpFront& f_;
  const HttpFrontOptions& o_;
  int epoll_ = -1;
  std::unordered_map<int, Conn> conns_;
  Clock::time_point acceptPausedUntil_{};
  bool acceptPaused_ = false;
};

void HttpFront::Loop::add(UniqueFd fd, std::string bytes, Conn::State state) {
  const int key = fd.get();
  Conn& c = conns_[key];
  c.fd = std::move(fd);
  c.bytes = std::move(bytes);
  c.state = state;
  c.since = Clock::now();
  c.deadline = c.since + (state == Conn::State::kIdle ? o_.keepAlive : o_.headDeadline);
  f_.waitingCount_.store(conns_.size());
  watch(key, EPOLLIN | EPOLLRDHUP);
  // What came with the last request may already be the next one.
  if (!c.bytes.empty()) {
    c.state = Conn::State::kHead;
    advance(c);
  }
}

// Closes the oldest waiting connection, those between two requests first: a
// request on its way outranks a connection that has had its answers. A
// fresh connection counts by its age like any other, or a stream of new
// connections would close each new one before its head could come.
bool HttpFront::Loop::makeRoom() {
  Conn* oldest = nullptr;
  bool oldestIdle = false;
  for (auto& [fd, c] : conns_) {
    const bool idle = c.state == Conn::State::kIdle || c.state == Conn::State::kDraining;
    if (!oldest || (idle && !oldestIdle) || (idle == oldestIdle && c.since < oldest->since)) {
      oldest = &c;
      oldestIdle = idle;
    }
  }
  if (!oldest) return false;
  close(oldest->fd.get());
  return true;
}

void HttpFront::Loop::acceptAll() {
  for (size_t i = 0; i < kAcceptsPerTurn; ++i) {
    if (conns_.size() >= o_.maxWaitingConnections) makeRoom();
    int fd = ::accept4(f_.listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && makeRoom()) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // No descriptor left and none to free: listen again a little later
        // rather than spin on the waiting connection.
        watch(f_.listener_.get(), 0, EPOLL_CTL_MOD);
        acceptPaused_ = true;
        acceptPausedUntil_ = Clock::now() + kSweepEvery;
      }
      return;
    }
    if (o_.noDelay) {
      int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    add(UniqueFd(fd), "", Conn::State::kHead);
  }
}

void HttpFront::Loop::readFrom(int fd) {
  char chunk[16 << 10];
  for (;;) {
    auto it = conns_.find(fd);
    // Handed on, or closed, by what arrived before.
    if (it == conns_.end()) return;
    Conn& c = it->second;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      close(fd);
      return;
    }
    const auto now = Clock::now();
    if (c.state == Conn::State::kDraining) {
      c.drained += static_cast<uint64_t>(n);
      if (c.drained > o_.bodyReadAhead) close(fd);
      continue;
    }
    if (c.state == Conn::State::kIdle) {
      c.state = Conn::State::kHead;
      c.since = now;
      c.deadline = now + o_.headDeadline;
    }
    if (c.state == Conn::State::kBody) c.deadline = now + o_.bodySilence;
    c.bytes.append(chunk, static_cast<size_t>(n));
    advance(c);
  }
}

// Looks at what has arrived: a whole head is checked, and the request is
// handed to a worker once its body (when small) is there too.
void HttpFront::Loop::advance(Conn& c) {
  if (c.state == Conn::State::kHead) {
    const size_t head = RequestHeadLength(c.bytes);
    if (head == 0) {
      if (c.bytes.size() > o_.maxHeadBytes) refuse(c, 431);
      return;
    }
    if (head > o_.maxHeadBytes) return refuse(c, 431);
    RequestHeadFacts facts = ReadRequestHead(std::string_view(c.bytes).substr(0, head));
    if (int status = CheckHeadLines(facts)) return refuse(c, status);
    if (facts.badContentLength) return refuse(c, 400);
    if (facts.chunked) return hand(c, false);
    const uint64_t body = facts.contentLength.value_or(0);
    c.requestBytes = head + body;
    // A client that asks before it sends its body gets its answer from the
    // library, on a worker.
    if (body == 0 || body > o_.bodyReadAhead || facts.expectsContinue) return hand(c, true);
    c.state = Conn::State::kBody;
    c.deadline = Clock::now() + o_.bodySilence;
  }
  if (c.state == Conn::State::kBody && c.bytes.size() >= c.requestBytes) hand(c, true);
}

void HttpFront::Loop::hand(Conn& c, bool lengthKnown) {
  Handed h;
  h.requestBytes = c.requestBytes;
  h.lengthKnown = lengthKnown;
  h.bytes = std::move(c.bytes);
  const int fd = c.fd.get();
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  h.fd = std::move(c.fd);
  conns_.erase(fd);
  f_.waitingCount_.store(conns_.size());
  const bool arrived = lengthKnown && h.bytes.size() >= h.requestBytes;
  {
    std::lock_guard<std::mutex> lock(f_.mu_);
    std::deque<Handed>& queue = arrived ? f_.handed_ : f_.bodies_;
    if (queue.size() < o_.maxWaitingConnections) {
      queue.push_back(std::move(h));
      f_.ready_.notify_all();
      return;
    }
  }
  // More arrived requests than the front keeps: this one is refused.
  add(std::move(h.fd), "", Conn::State::kDraining);
  if (auto it = conns_.find(fd); it != conns_.end()) refuse(it->second, 503);
}

void HttpFront::Loop::refuse(Conn& c, int status) {
  const std::string text = o_.refusalText ? o_.refusalText(status) : "";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff"
                       "\r\nContent-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
  // Best effort: a refusal is small and the socket's buffer takes it whole.
  (void)::send(c.fd.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(c.fd.get(), SHUT_WR);
  c.bytes.clear();
  c.bytes.shrink_to_fit();
  c.state = Conn::State::kDraining;
  c.deadline = Clock::now() + kDrainTime;
}

void HttpFront::Loop::sweep() {
  const auto now = Clock::now();
  std::vector<int> late;
  for (auto& [fd, c] : conns_) {
    if (c.deadline <= now) late.push_back(fd);
  }
  for (int fd : late) {
    Conn& c = conns_[fd];
    // A request begun and not finished in time is told so; an idle
    // connection just goes.
    if ((c.state == Conn::State::kHead && !c.bytes.empty()) || c.state == Conn::State::kBody) {
      refuse(c, 408);
      continue;
    }
    close(fd);
  }
  if (acceptPaused_ && now >= acceptPausedUntil_) {
    acceptPaused_ = false;
    watch(f_.listener_.get(), EPOLLIN, EPOLL_CTL_MOD);
  }
}

void HttpFront::Loop::takeReturned() {
  std::deque<std::pair<UniqueFd, std::string>> back;
  {
    std::lock_guard<std::mutex> lock(f_.mu_);
    back.swap(f_.returned_);
  }
  for (auto& [fd, bytes] : back) {
    if (conns_.size() >= o_.maxWaitingConnections) makeRoom();
    add(std::move(fd), std::move(bytes), Conn::State::kIdle);
  }
}

void HttpFront::Loop::closeEverything() {
  for (auto& [fd, c] : conns_) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  conns_.clear();
  f_.waitingCount_.store(0);
  std::lock_guard<std::mutex> lock(f_.mu_);
  f_.handed_.clear();  // arrived, never started: closed unanswered
  f_.bodies_.clear();
  f_.returned_.clear();
}

bool HttpFront::Loop::Run() {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return false;
  watch(f_.listener_.get(), EPOLLIN);
  watch(f_.wakeFd_.get(), EPOLLIN);
  epoll_event events[128];
  auto nextSweep = Clock::now() + kSweepEvery;
  while (!f_.stopping_.load()) {
    int n = ::epoll_wait(epoll_, events, 128, static_cast<int>(kSweepEvery.count()));
    for (int i = 0; i < n && !f_.stopping_.load(); ++i) {
      const int fd = events[i].data.fd;
      if (fd == f_.listener_.get()) {
        acceptAll();
      } else if (fd == f_.wakeFd_.get()) {
        uint64_t count;
        (void)!::read(fd, &count, sizeof count);
        takeReturned();
      } else {
        readFrom(fd);
      }
    }
    if (Clock::now() >= nextSweep) {
      sweep();
      nextSweep = Clock::now() + kSweepEvery;
    }
  }
  closeEverything();
  return true;
}

HttpFront::HttpFront(FrontedServer& server, HttpFrontOptions options)
    : server_(server), options_(std::move(options)) {
  wakeFd_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  server_.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(options_.keepAlive).count());
}

HttpFront::~HttpFront() { Stop(); }

Result<int> HttpFront::Bind(int port) {
  UniqueFd sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (sock.get() < 0) return Errorf("연결을 받을 소켓을 만들지 못했습니다: %s", {std::strerror(errno)});
  // Reuse of a port whose old connections linger, but no sharing with a
  // listener: a second host on the same port must fail.
  int yes = 1;
  ::setsockopt(sock.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(sock.get(), options_.backlog) != 0) {
    return Errorf("127.0.0.1:%d에서 기다릴 수 없습니다: %s", {port, std::strerror(errno)});
  }
  socklen_t length = sizeof addr;
  ::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &length);
  listener_ = std::move(sock);
  return static_cast<int>(ntohs(addr.sin_port));
}

bool HttpFront::Run() {
  if (listener_.get() < 0 || wakeFd_.get() < 0) return false;
  bool served = true;
  if (!stopping_.load()) server_.SetServing(listener_.get());
  {
    std::lock_guard<std::mutex> lock(mu_);
    workersEnd_ = false;
    for (size_t i = 0; i < std::max<size_t>(1, options_.workers); ++i) workers_.emplace_back([this] { work(false); });
    for (size_t i = 0; i < std::max<size_t>(1, options_.bodyWorkers); ++i) {
      workers_.emplace_back([this] { work(true); });
    }
  }
  {
    Loop loop(*this);
    served = loop.Run();
  }
  listener_ = UniqueFd();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    workersEnd_ = true;
    workers.swap(workers_);
  }
  ready_.notify_all();
  for (std::thread& t : workers) t.join();
  std::lock_guard<std::mutex> lock(mu_);
  returned_.clear();
  return served;
}

void HttpFront::Stop() {
  stopping_.store(true);
  server_.SetServing(-1);
  wake();
}

void HttpFront::wake() {
  if (wakeFd_.get() < 0) return;
  uint64_t one = 1;
  (void)!::write(wakeFd_.get(), &one, sizeof one);
}

void HttpFront::work(bool bodies) {
  for (;;) {
    Handed h;
    {
      std::unique_lock<std::mutex> lock(mu_);
      std::deque<Handed>& queue = bodies ? bodies_ : handed_;
      ready_.wait(lock, [&] { return workersEnd_ || !queue.empty(); });
      if (queue.empty()) return;
      h = std::move(queue.front());
      queue.pop_front();
    }
    serve(std::move(h));
  }
}

void HttpFront::serve(Handed h) {
  FrontStream stream(h.fd.get(), std::move(h.bytes), options_.bodySilence, options_.writeStall);
  bool closed = false;
  const bool written = server_.process_request(stream, stopping_.load(), closed, nullptr);
  // Kept for the next request only when this one was read to its end: a
  // body the routes left unread would be taken for the next head.
  const bool whole = h.lengthKnown && stream.consumed() >= h.requestBytes;
  if (!written || closed || !whole || stopping_.load()) {
    ::shutdown(h.fd.get(), SHUT_RDWR);
    return;
  }
  giveBack(std::move(h.fd), stream.TakeLeftover());
}

void HttpFront::giveBack(UniqueFd fd, std::string bytes) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    returned_.emplace_back(std::move(fd), std::move(bytes));
  }
  wake();
}

}  // namespace quarvel
