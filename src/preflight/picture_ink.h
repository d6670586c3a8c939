// The most ink a four-colour picture puts down, from a bounded sample of its
// pixels: the first kInkSampleBytes of its decoded data (its top rows), so
// that a picture of any size costs at most that much decoding.
#pragma once

#include <cstdint>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::preflight {

inline constexpr int64_t kInkSampleBytes = int64_t{256} << 10;

// The largest total of the four components over the pixels sampled, in
// percent (0..400); 0 when the picture is not 8 or 16 bits per component or
// cannot be decoded. The caller has found its colour space four-colour.
double SampledInkPercent(QPDFObjectHandle picture);

}  // namespace quarvel::preflight
