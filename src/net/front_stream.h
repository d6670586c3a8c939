// One request's connection as the HTTP library reads and writes it once the
// front (net/http_front.h) has handed it over: the bytes the front has
// read already come first, then the socket. A read waits at most
// `silence` for the next byte (a body must keep moving), a write at most
// `stall` for room; either ends the request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace quarvel {

class FrontStream final : public httplib::Stream {
 public:
  FrontStream(int fd, std::string buffered, std::chrono::milliseconds silence, std::chrono::milliseconds stall);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // Bytes handed to the library so far.
  uint64_t consumed() const { return consumed_; }
  // What has been read from the socket and not handed on: the start of the
  // connection's next request.
  std::string TakeLeftover();

 private:
  int fd_;
  std::string buffer_;
  size_t offset_ = 0;
  uint64_t consumed_ = 0;
  int silenceMs_;
  int stallMs_;
};

}  // namespace quarvel
