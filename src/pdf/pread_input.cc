/*
 * Serves qpdf's reads from a position kept in memory and a window of the file, so only a seek from
 * the end has to ask the system anything. Small reads go through fill, which reloads the window
 * when the position lies outside it, and large ones bypass it. Because pread takes its offset as
 * an argument, the descriptor's own position is neither used nor moved. Position and window change
 * without locking, so an object must not be used by two threads at once.
 */
#include "pdf/pread_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::pdf {

namespace {

// Objects of a page lie close together: one window usually holds several.
constexpr size_t kWindow = 8 * 1024;

[[noreturn]] void Fail(const std::string& name, const char* what) {
  throw std::runtime_error(name + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

PreadInputSource::PreadInputSource(UniqueFd file, std::string name)
    : file_(std::move(file)), name_(std::move(name)), window_(kWindow) {}

std::string const& PreadInputSource::getName() const { return name_; }

qpdf_offset_t PreadInputSource::tell() { return pos_; }

void PreadInputSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t base = 0;
  if (whence == SEEK_CUR) {
    base = pos_;
  } else if (whence == SEEK_END) {
    Result<FileFacts> facts = StatOpenFile(file_.get());
    if (!facts) Fail(name_, "cannot find the file's size");
    base = static_cast<qpdf_offset_t>(facts->size);
  } else if (whence != SEEK_SET) {
    throw std::logic_error(name_ + ": invalid seek origin");
  }
  // Checked before pos_ changes: from base 4, offset -10 raises and the old position stands. A
  // position past the end is accepted, and a read there returns 0.
  if (offset < 0 && base < -offset) throw std::runtime_error(name_ + ": seek before the start of the file");
  pos_ = base + offset;
}

void PreadInputSource::rewind() { pos_ = 0; }

void PreadInputSource::unreadCh(char) {
  // qpdf gives back only the byte it has just read.
  if (pos_ > 0) --pos_;
}

bool PreadInputSource::fill(qpdf_offset_t pos) {
  // With windowStart_ 8192 and windowLength_ 100, positions 8192 to 8291 are served from memory.
  // An empty window matches nothing, so the first call reads the file.
  if (pos >= windowStart_ && pos < windowStart_ + static_cast<qpdf_offset_t>(windowLength_)) return true;
  ssize_t n;
  do {
    n = ::pread(file_.get(), window_.data(), window_.size(), pos);
  } while (n < 0 && errno == EINTR);
  if (n < 0) Fail(name_, "cannot read");
  windowStart_ = pos;
  // The vector keeps its full size, and only this count says how many of its bytes are valid. At
  // the file's end it becomes 0.
  windowLength_ = static_cast<size_t>(n);
  return n > 0;
}

size_t PreadInputSource::read(char* buffer, size_t length) {
  // qpdf asks the base class for the offset where the last read began, so it is set before pos_
  // moves.
  last_offset = pos_;
  size_t done = 0;
  while (done < length) {
    // The window is left as it was and stays valid for its own range.
    if (length - done >= window_.size()) {
      // A stream's data: straight into the caller's buffer.
      ssize_t n = ::pread(file_.get(), buffer + done, length - done, pos_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(name_, "cannot read");
      if (n == 0) break;
      done += static_cast<size_t>(n);
      pos_ += n;
      continue;
    }
    if (!fill(pos_)) break;
    // fill succeeded, so `at` is below windowLength_ and at least one byte is copied in each
    // round.
    const size_t at = static_cast<size_t>(pos_ - windowStart_);
    const size_t n = std::min(length - done, windowLength_ - at);
    std::memcpy(buffer + done, window_.data() + at, n);
    done += n;
    pos_ += static_cast<qpdf_offset_t>(n);
  }
  return done;
}

qpdf_offset_t PreadInputSource::findAndSkipNextEOL() {
  // The offset of the next end of line, with the position after it and any
  // end-of-line bytes that follow; at the file's end, the end.
  for (;;) {
    if (!fill(pos_)) return pos_;
    const char* from = window_.data() + (pos_ - windowStart_);
    const size_t left = windowLength_ - static_cast<size_t>(pos_ - windowStart_);
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', left));
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', left));
    const char* eol = cr && lf ? std::min(cr, lf) : cr ? cr : lf;
    if (!eol) {
      pos_ += static_cast<qpdf_offset_t>(left);
      continue;
    }
    // Worked out before the loop below, whose reads may refill the window and leave `from` and
    // `eol` pointing at other bytes.
    const qpdf_offset_t found = pos_ + (eol - from);
    pos_ = found + 1;
    char ch;
    // For "ab\r\n\ncd" read from 0 the result is 2 and the position ends at 5, on the c.
    while (read(&ch, 1) == 1) {
      if (ch != '\r' && ch != '\n') {
        unreadCh(ch);
        break;
      }
    }
    return found;
  }
}

}  // namespace quarvel::pdf
