#include "pdf/fd_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quarvel::pdf {

FdSink::FdSink(int fd, size_t bufferSize)
    : Pipeline("cover file", nullptr), fd_(fd), capacity_(bufferSize) {
  buffer_.reserve(capacity_);
}

void FdSink::write(unsigned char const* data, size_t len) {
  if (buffer_.size() + len > capacity_) Flush();
  if (len >= capacity_) {
    WriteOut(reinterpret_cast<const char*>(data), len);
  } else {
    buffer_.append(reinterpret_cast<const char*>(data), len);
  }
}

void FdSink::finish() {
  // qpdf finishes its pipelines from destructors, where an exception would
  // end the process: the failure stays in writeFailure() instead.
  try {
    Flush();
  } catch (const std::runtime_error&) {
  }
}

void FdSink::Flush() {
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void FdSink::WriteOut(const char* p, size_t left) {
  if (failure_) return;  // the rest of a failed file is dropped
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A short write of 0 bytes means no room: report it as a full disk.
      failure_ = Error(std::strerror(n < 0 ? errno : ENOSPC));
      buffer_.clear();
      throw std::runtime_error(failure_->message());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace quarvel::pdf
