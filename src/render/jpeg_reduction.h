// A JPEG picture of a PDF decoded at a fraction of its size: libjpeg's
// scaled decoding (1/8, 2/8 ... 8/8 each way) works in the frequency domain,
// so a thumbnail of a page-sized photograph decodes an eighth of it each way
// for a small part of the time and memory of the whole.
//
// The samples are the ones poppler's own JPEG reading gives for the stream
// (the same colour transform rules), only fewer.
#pragma once

#include <string>

#include "core/error.h"
#include "render/reduced_picture.h"

namespace quarvel {

// `eighths` is 1..8. `width`, `height` and `components` are what the PDF says
// of the picture: a JPEG that differs, is damaged (libjpeg warns) or cannot
// be read is an error.
Result<ReducedPicture> DecodeReducedJpeg(const std::string& jpeg, int eighths, int width, int height,
                                         int components);

// The smallest eighth (1..8) whose decoded size is at least `across` x `down`
// pixels for a picture of `width` x `height`; more than 8 when even the whole
// picture has fewer.
int EighthsFor(double across, double down, int width, int height);

}  // namespace quarvel
