// A qpdf input source over an open file that keeps its own position and
// reads with pread through a window of the file. qpdf seeks and asks for its
// position thousands of times while it parses a file; over a C stream each
// of those is a system call (a 500-page file took some 50,000 of them to
// open), here they are arithmetic.
#pragma once

#include <string>
#include <vector>

#include <qpdf/InputSource.hh>

#include "core/files.h"

namespace quarvel::pdf {

class PreadInputSource : public InputSource {
 public:
  // Takes the file; `name` is what qpdf's messages call it.
  PreadInputSource(UniqueFd file, std::string name);

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override;
  qpdf_offset_t tell() override;
  // Raises on a position before the file's start, as qpdf's own sources do.
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override;
  // Reads up to `length` bytes from the position; fewer at the file's end
  // (also when the file was cut short since it was opened). Raises when the
  // system cannot read the file.
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char ch) override;

 private:
  // Makes the window hold the bytes from `pos`; false at the file's end.
  bool fill(qpdf_offset_t pos);

  UniqueFd file_;
  std::string name_;
  qpdf_offset_t pos_ = 0;
  std::vector<char> window_;
  qpdf_offset_t windowStart_ = 0;
  size_t windowLength_ = 0;
};

}  // namespace quarvel::pdf
