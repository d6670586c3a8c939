// How far a stream of a source PDF may unpack. A file of a few megabytes can
// hold content that inflates to gigabytes (a "flate bomb"); every reader of
// source streams (the cover, preflight, page information, page pictures)
// stops at these bounds with an error that names the page, instead of taking
// the desktop's memory.
//
// LimitedPipeline passes bytes on to the next pipeline and raises
// DecodeLimitExceeded once more than `limit` bytes have gone through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <qpdf/Pipeline.hh>

namespace quarvel::pdf {

// The most one stream (or one page's concatenated content) may decode to.
constexpr int64_t kMaxDecodedStreamBytes = int64_t{512} << 20;

// An object stream (the compressed store of a file's small objects) may
// decode to at most this much; qpdf holds a decoded object stream whole.
// Writers put some hundred objects in each, a few hundred kilobytes.
constexpr int64_t kMaxDecodedObjectStreamBytes = int64_t{64} << 20;

// A picture may decode to at most this many bytes per square point of the
// area it is drawn on, and never less than kMinPictureBudget: a picture
// drawn on 1 x 1 point does not need 100 megapixels.
constexpr int64_t kPictureBytesPerSquarePoint = 4096;
constexpr int64_t kMinPictureBudget = int64_t{64} << 20;

class DecodeLimitExceeded : public std::runtime_error {
 public:
  explicit DecodeLimitExceeded(int64_t limit)
      : std::runtime_error("decoded stream exceeds " + std::to_string(limit) + " bytes"),
        limit_(limit) {}
  int64_t limit() const { return limit_; }

 private:
  int64_t limit_;
};

class LimitedPipeline final : public Pipeline {
 public:
  LimitedPipeline(const char* identifier, Pipeline* next, int64_t limit = kMaxDecodedStreamBytes)
      : Pipeline(identifier, next), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    passed_ += static_cast<int64_t>(len);
    if (passed_ > limit_) throw DecodeLimitExceeded(limit_);
    if (getNext(true)) getNext()->write(data, len);
  }
  void finish() override {
    if (getNext(true)) getNext()->finish();
  }
  int64_t passed() const { return passed_; }

 private:
  int64_t limit_;
  int64_t passed_ = 0;
};

}  // namespace quarvel::pdf
