// The end of a qpdf pipeline that writes to an open file descriptor through a
// buffer of its own (qpdf writes in many small pieces). A write the system
// refuses (a full disk, a file size limit) is kept as the reason, with the
// system's message, and raised from write() so that the writer stops at once
// (finish() never raises); whatever comes after it is dropped. Check
// writeFailure() after the writer has finished.
#pragma once

#include <optional>
#include <string>

#include <qpdf/Pipeline.hh>

#include "core/error.h"

namespace quarvel::pdf {

class FdSink : public Pipeline {
 public:
  explicit FdSink(int fd, size_t bufferSize = 1 << 20);
  void write(unsigned char const* data, size_t len) override;
  // Writes out what is buffered.
  void finish() override;

  // Why a write to the file failed, when one did.
  const std::optional<Error>& writeFailure() const { return failure_; }

 private:
  void Flush();
  void WriteOut(const char* data, size_t len);

  int fd_;
  std::string buffer_;
  size_t capacity_;
  std::optional<Error> failure_;
};

}  // namespace quarvel::pdf
