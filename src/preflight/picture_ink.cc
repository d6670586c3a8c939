#include "preflight/picture_ink.h"

#include <algorithm>
#include <exception>

#include <qpdf/Pipeline.hh>

#include "pdf/decode_limits.h"

namespace quarvel::preflight {
namespace {

// Sums each pixel's four components as they pass, a byte at a time, so that
// a pixel split between two writes counts whole.
class InkSampler final : public Pipeline {
 public:
  InkSampler(int bytesPerComponent, const bool inverted[4])
      : Pipeline("ink sampler", nullptr), step_(bytesPerComponent) {
    for (int i = 0; i < 4; ++i) inverted_[i] = inverted[i];
  }
  void write(unsigned char const* data, size_t len) override {
    for (size_t i = 0; i < len; ++i) {
      // Of a 16-bit component its high byte, which comes first.
      if (skip_ > 0) {
        --skip_;
        continue;
      }
      skip_ = step_ - 1;
      sum_ += inverted_[component_] ? 255u - data[i] : data[i];
      if (++component_ == 4) {
        most_ = std::max(most_, sum_);
        sum_ = 0;
        component_ = 0;
      }
    }
  }
  void finish() override {}
  double MostPercent() const { return most_ * 100.0 / 255.0; }

 private:
  int step_;
  bool inverted_[4] = {false, false, false, false};
  int skip_ = 0, component_ = 0;
  unsigned sum_ = 0, most_ = 0;
};

}  // namespace

double SampledInkPercent(QPDFObjectHandle picture) {
  if (!picture.isStream()) return 0;
  QPDFObjectHandle dict = picture.getDict();
  QPDFObjectHandle bits = dict.getKey("/BitsPerComponent");
  const long long bpc = bits.isInteger() ? bits.getIntValue() : 0;
  if (bpc != 8 && bpc != 16) return 0;
  // A decode array from 1 to 0 turns a component over (as inverted CMYK
  // JPEGs are marked).
  bool inverted[4] = {false, false, false, false};
  QPDFObjectHandle decode = dict.getKey("/Decode");
  if (decode.isArray() && decode.getArrayNItems() >= 8) {
    for (int i = 0; i < 4; ++i) {
      QPDFObjectHandle lo = decode.getArrayItem(2 * i), hi = decode.getArrayItem(2 * i + 1);
      inverted[i] = lo.isNumber() && hi.isNumber() && lo.getNumericValue() > hi.getNumericValue();
    }
  }
  bool filterable = false;
  picture.pipeStreamData(nullptr, &filterable, 0, qpdf_dl_all, true);
  if (!filterable) return 0;
  InkSampler sampler(static_cast<int>(bpc / 8), inverted);
  pdf::LimitedPipeline limited("picture ink", &sampler, kInkSampleBytes);
  try {
    picture.pipeStreamData(&limited, 0, qpdf_dl_all, true);
  } catch (const std::exception&) {
    // the sample ends at its bound (or where the data is damaged)
  }
  return sampler.MostPercent();
}

}  // namespace quarvel::preflight
