/*
 * Serves an HTTP request from bytes already read, then from the socket, and counts what it hands
 * out. read refills the buffer only once it is used up, so bytes beyond the request can remain
 * there; TakeLeftover gives them back for the next request and must be called before the stream is
 * dropped, or they are lost. The descriptor is borrowed: nothing here closes it.
 */
#include "net/front_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace quarvel {

namespace {

constexpr size_t kReadAhead = 16 << 10;

// Waits up to `ms` for `events` on `fd`; true when they came.
bool waitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, ms);
    if (n < 0 && errno == EINTR) continue;
    // A hangup or socket error also counts as ready; the recv or send that follows then reports
    // it.
    return n > 0;
  }
}

void addressOf(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (a.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    port = ntohs(in->sin6_port);
  }
  ip = text;
}

}  // namespace

FrontStream::FrontStream(int fd, std::string buffered, std::chrono::milliseconds silence,
                         std::chrono::milliseconds stall)
    : fd_(fd),
      buffer_(std::move(buffered)),
      silenceMs_(static_cast<int>(silence.count())),
      stallMs_(static_cast<int>(stall.count())) {}

bool FrontStream::is_readable() const { return offset_ < buffer_.size() || waitFor(fd_, POLLIN, silenceMs_); }

bool FrontStream::is_writable() const { return waitFor(fd_, POLLOUT, stallMs_); }

ssize_t FrontStream::read(char* ptr, size_t size) {
  if (size == 0) return 0;
  if (offset_ >= buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
    char chunk[kReadAhead];
    ssize_t n;
    for (;;) {
      n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n >= 0) break;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!waitFor(fd_, POLLIN, silenceMs_)) return -1;  // the body stopped moving
    }
    // The peer has closed its side: 0 marks the end, while -1 marks an error or silence.
    if (n == 0) return 0;
    buffer_.assign(chunk, static_cast<size_t>(n));
  }
  // With 100 bytes buffered and a size of 40, the call returns 40 and leaves 60; a size of 200
  // returns just the 100.
  size_t n = std::min(size, buffer_.size() - offset_);
  std::memcpy(ptr, buffer_.data() + offset_, n);
  offset_ += n;
  consumed_ += n;
  return static_cast<ssize_t>(n);
}

// Returns the full size or -1, never a partial count. The stall limit starts anew after each piece
// sent, so it bounds the time without progress, not the whole write. MSG_NOSIGNAL turns a closed
// peer into an error instead of SIGPIPE.
ssize_t FrontStream::write(const char* ptr, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, stallMs_)) continue;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

void FrontStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) addressOf(a, ip, port);
}

void FrontStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0) addressOf(a, ip, port);
}

std::string FrontStream::TakeLeftover() {
  std::string rest = buffer_.substr(offset_);
  buffer_.clear();
  offset_ = 0;
  return rest;
}

}  // namespace quarvel
