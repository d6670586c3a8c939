// A Flate-compressed PDF picture inflated and shrunk by a whole factor each
// way as it streams: each output sample is the mean of a block of factor x
// factor input samples (fewer at the right and bottom edges), so the
// picture is never held at its full size. Rows may carry a PNG predictor
// (/Predictor 10-15), undone before averaging.
#pragma once

#include <string>

#include "core/error.h"
#include "render/reduced_picture.h"

namespace quarvel {

// `compressed` is the stream as stored; `width`, `height` and `components`
// are what the PDF says of the picture (eight bits per component).
// `pngPredictor` tells whether rows begin with a PNG filter byte. Damaged or
// short data is an error.
Result<ReducedPicture> InflateReduced(const std::string& compressed, int width, int height, int components,
                                      bool pngPredictor, int factor);

}  // namespace quarvel
