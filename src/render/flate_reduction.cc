#include "render/flate_reduction.h"

#include <libdeflate.h>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/format.h"

namespace quarvel {

namespace {

// Adds a row's samples into their column sums: the bulk of a reduced
// picture's work after inflating, a plain loop the compiler turns into
// vector instructions (this file is built with vectorizing on).
void addColumns(uint32_t* __restrict columns, const unsigned char* __restrict samples, size_t n) {
  for (size_t i = 0; i < n; ++i) columns[i] += samples[i];
}

// The end of the inflating chain: gathers rows, undoes their PNG predictor,
// adds them into column sums and writes a reduced row every `factor` rows.
class BlockMeans : public Pipeline {
 public:
  BlockMeans(int width, int height, int components, bool png, int factor, ReducedPicture& out)
      : Pipeline("block means", nullptr),
        width_(width),
        height_(height),
        components_(components),
        factor_(factor),
        png_(png),
        rowBytes_(static_cast<size_t>(width) * components),
        row_(rowBytes_ + (png ? 1 : 0)),
        previous_(rowBytes_, 0),
        columns_(rowBytes_, 0),
        out_(out) {
    out_.width = (width + factor - 1) / factor;
    out_.height = (height + factor - 1) / factor;
    out_.components = components;
    out_.samples.reserve(static_cast<size_t>(out_.width) * out_.height * components);
  }

  void write(unsigned char const* data, size_t len) override {
    while (len > 0 && rowsSeen_ < height_) {
      const size_t take = std::min(len, row_.size() - filled_);
      std::copy(data, data + take, row_.begin() + static_cast<std::ptrdiff_t>(filled_));
      filled_ += take;
      data += take;
      len -= take;
      if (filled_ == row_.size()) {
        filled_ = 0;
        takeRow(row_.data(), previous_.data());
        if (png_) std::copy(row_.begin() + 1, row_.end(), previous_.begin());
      }
    }
  }
  void finish() override {}

  // Takes every row of a whole inflated picture where it lies, undoing PNG
  // filters in place against the row above: nothing is copied.
  void takeWhole(unsigned char* data, size_t len) {
    const unsigned char* up = previous_.data();
    for (size_t at = 0; at + row_.size() <= len && rowsSeen_ < height_; at += row_.size()) {
      takeRow(data + at, up);
      up = data + at + (png_ ? 1 : 0);
    }
  }

  bool complete() const { return rowsSeen_ == height_ && good_; }

 private:
  // One row as stored (with its filter byte when PNG), `up` the samples of
  // the row above, already unfiltered.
  void takeRow(unsigned char* row, const unsigned char* up) {
    unsigned char* samples = row + (png_ ? 1 : 0);
    if (png_ && !unfilter(row[0], samples, up)) {
      good_ = false;
      rowsSeen_ = height_;
      return;
    }
    addColumns(columns_.data(), samples, rowBytes_);
    ++rowsSeen_;
    ++rowsInBlock_;
    if (rowsInBlock_ == factor_ || rowsSeen_ == height_) emitRow();
  }

  // Undoes one row's PNG filter in place, against the row above.
  bool unfilter(unsigned char type, unsigned char* s, const unsigned char* up) {
    const int bpp = components_;
    switch (type) {
      case 0:
        return true;
      case 1:
        for (size_t i = bpp; i < rowBytes_; ++i) s[i] = static_cast<unsigned char>(s[i] + s[i - bpp]);
        return true;
      case 2:
        for (size_t i = 0; i < rowBytes_; ++i) s[i] = static_cast<unsigned char>(s[i] + up[i]);
        return true;
      case 3:
        for (size_t i = 0; i < rowBytes_; ++i) {
          const int left = i >= static_cast<size_t>(bpp) ? s[i - bpp] : 0;
          s[i] = static_cast<unsigned char>(s[i] + (left + up[i]) / 2);
        }
        return true;
      case 4:
        for (size_t i = 0; i < rowBytes_; ++i) {
          const int a = i >= static_cast<size_t>(bpp) ? s[i - bpp] : 0;
          const int b = up[i];
          const int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          s[i] = static_cast<unsigned char>(s[i] + predicted);
        }
        return true;
      default:
        return false;
    }
  }

  // Writes a reduced row: each block's column sums added up and averaged.
  void emitRow() {
    const uint32_t* column = columns_.data();
    for (int ox = 0; ox < out_.width; ++ox) {
      const int across = std::min(factor_, width_ - ox * factor_);
      const uint32_t count = static_cast<uint32_t>(across * rowsInBlock_);
      for (int c = 0; c < components_; ++c) {
        uint32_t sum = 0;
        for (int k = 0; k < across; ++k) sum += column[k * components_ + c];
        out_.samples.push_back(static_cast<char>((sum + count / 2) / count));
      }
      column += static_cast<size_t>(across) * components_;
    }
    std::fill(columns_.begin(), columns_.end(), 0);
    rowsInBlock_ = 0;
  }

  const int width_, height_, components_, factor_;
  const bool png_;
  const size_t rowBytes_;
  std::vector<unsigned char> row_;
  std::vector<unsigned char> previous_;
  std::vector<uint32_t> columns_;  // each sample column's sum over the rows of the block
  size_t filled_ = 0;
  int rowsSeen_ = 0;
  int rowsInBlock_ = 0;
  bool good_ = true;
  ReducedPicture& out_;
};

// Pictures up to this size (an A4 page of CMYK at 300 dpi) are inflated
// whole by libdeflate, two to three times faster than zlib's streaming;
// larger ones stream, so that a huge picture is never held at its full size
// and each worker holds at most this much at once. A worker keeps its buffer
// for the next picture when it is no larger than kKeptBuffer.
constexpr size_t kWholeInflate = 40u << 20;
constexpr size_t kKeptBuffer = 16u << 20;

struct Inflater {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::vector<unsigned char> buffer;
  ~Inflater() { libdeflate_free_decompressor(decompressor); }
};

// Inflates the whole picture at once into `means`. False, with nothing
// written, when the data is not exactly the picture's rows (short, longer,
// damaged) or too large: the streaming inflate then decides, as it always did.
bool inflateWhole(const std::string& compressed, int width, int height, int components, bool png,
                  BlockMeans& means) {
  const size_t rowBytes = static_cast<size_t>(width) * components + (png ? 1 : 0);
  if (rowBytes > kWholeInflate / static_cast<size_t>(height)) return false;
  const size_t whole = rowBytes * static_cast<size_t>(height);
  thread_local Inflater inflater;
  if (!inflater.decompressor) return false;
  std::vector<unsigned char>& out = inflater.buffer;
  if (out.size() < whole) out.resize(whole);
  const bool inflated = libdeflate_zlib_decompress(inflater.decompressor, compressed.data(), compressed.size(),
                                                   out.data(), whole, nullptr) == LIBDEFLATE_SUCCESS;
  if (inflated) means.takeWhole(out.data(), whole);
  if (out.size() > kKeptBuffer) std::vector<unsigned char>().swap(out);
  return inflated;
}

}  // namespace

Result<ReducedPicture> InflateReduced(const std::string& compressed, int width, int height, int components,
                                      bool pngPredictor, int factor) {
  if (width < 1 || height < 1 || factor < 1 || (components != 1 && components != 3 && components != 4)) {
    return Error("그림의 크기가 올바르지 않습니다");
  }
  ReducedPicture out;
  BlockMeans means(width, height, components, pngPredictor, factor, out);
  if (!inflateWhole(compressed, width, height, components, pngPredictor, means)) {
    try {
      Pl_Flate inflate("inflate", &means, Pl_Flate::a_inflate);
      inflate.write(reinterpret_cast<const unsigned char*>(compressed.data()), compressed.size());
      inflate.finish();
    } catch (const std::exception& e) {
      return Errorf("압축된 그림을 풀 수 없습니다: %s", {e.what()});
    }
  }
  if (!means.complete()) return Error("압축된 그림의 데이터가 모자랍니다");
  return out;
}

}  // namespace quarvel
