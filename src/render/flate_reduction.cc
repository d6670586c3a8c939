#include "render/flate_reduction.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/format.h"

namespace quarvel {

namespace {

// The end of the inflating chain: gathers rows, undoes their PNG predictor,
// adds them into block sums and writes a reduced row every `factor` rows.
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
        sums_(static_cast<size_t>((width + factor - 1) / factor) * components, 0),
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
        takeRow();
      }
    }
  }
  void finish() override {}

  bool complete() const { return rowsSeen_ == height_ && good_; }

 private:
  void takeRow() {
    unsigned char* samples = row_.data() + (png_ ? 1 : 0);
    if (png_ && !unfilter(row_[0], samples)) {
      good_ = false;
      rowsSeen_ = height_;
      return;
    }
    switch (components_) {
      case 1:
        addRow<1>(samples);
        break;
      case 3:
        addRow<3>(samples);
        break;
      default:
        addRow<4>(samples);
        break;
    }
    if (png_) std::copy(samples, samples + rowBytes_, previous_.begin());
    ++rowsSeen_;
    ++rowsInBlock_;
    if (rowsInBlock_ == factor_ || rowsSeen_ == height_) emitRow();
  }

  // Adds a row's samples into the sums of its blocks: a whole block at a
  // time, with the number of components known to the compiler (this is most
  // of the work of a reduced picture after inflating).
  template <int C>
  void addRow(const unsigned char* s) {
    uint32_t* sum = sums_.data();
    int x = 0;
    for (; x + factor_ <= width_; x += factor_, sum += C) {
      // In registers, one per component (C is 1, 3 or 4).
      uint32_t a = 0, b = 0, c = 0, d = 0;
      for (int k = 0; k < factor_; ++k, s += C) {
        a += s[0];
        if constexpr (C >= 3) {
          b += s[1];
          c += s[2];
        }
        if constexpr (C == 4) d += s[3];
      }
      sum[0] += a;
      if constexpr (C >= 3) {
        sum[1] += b;
        sum[2] += c;
      }
      if constexpr (C == 4) sum[3] += d;
    }
    // The narrower block at the right edge.
    for (; x < width_; ++x, s += C) {
      for (int c = 0; c < C; ++c) sum[c] += s[c];
    }
  }

  // Undoes one row's PNG filter in place, against the row above.
  bool unfilter(unsigned char type, unsigned char* s) {
    const int bpp = components_;
    const unsigned char* up = previous_.data();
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

  void emitRow() {
    for (int ox = 0; ox < out_.width; ++ox) {
      const int columns = std::min(factor_, width_ - ox * factor_);
      const uint32_t count = static_cast<uint32_t>(columns * rowsInBlock_);
      uint32_t* sum = &sums_[static_cast<size_t>(ox) * components_];
      for (int c = 0; c < components_; ++c) {
        out_.samples.push_back(static_cast<char>((sum[c] + count / 2) / count));
        sum[c] = 0;
      }
    }
    rowsInBlock_ = 0;
  }

  const int width_, height_, components_, factor_;
  const bool png_;
  const size_t rowBytes_;
  std::vector<unsigned char> row_;
  std::vector<unsigned char> previous_;
  std::vector<uint32_t> sums_;
  size_t filled_ = 0;
  int rowsSeen_ = 0;
  int rowsInBlock_ = 0;
  bool good_ = true;
  ReducedPicture& out_;
};

}  // namespace

Result<ReducedPicture> InflateReduced(const std::string& compressed, int width, int height, int components,
                                      bool pngPredictor, int factor) {
  if (width < 1 || height < 1 || factor < 1 || (components != 1 && components != 3 && components != 4)) {
    return Error("그림의 크기가 올바르지 않습니다");
  }
  ReducedPicture out;
  BlockMeans means(width, height, components, pngPredictor, factor, out);
  try {
    Pl_Flate inflate("inflate", &means, Pl_Flate::a_inflate);
    inflate.write(reinterpret_cast<const unsigned char*>(compressed.data()), compressed.size());
    inflate.finish();
  } catch (const std::exception& e) {
    return Errorf("압축된 그림을 풀 수 없습니다: %s", {e.what()});
  }
  if (!means.complete()) return Error("압축된 그림의 데이터가 모자랍니다");
  return out;
}

}  // namespace quarvel
