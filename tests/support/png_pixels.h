// A page picture decoded back to pixels, for tests that look at what was drawn.
#pragma once

#include <cairo.h>

#include "render/page_pictures.h"
#include "render/picture.h"
#include "support/pdf_fixtures.h"

namespace quarvel::testing {

class Pixels {
 public:
  // `pic` must be PNG; ok() says whether it decoded.
  explicit Pixels(const Picture& pic);
  ~Pixels();
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  bool ok() const;
  int width() const;
  int height() const;
  Rgb At(int x, int y) const;

 private:
  cairo_surface_t* surface_;
};

// A request for page `page` of `path` drawn `width` pixels wide as PNG.
PictureRequest PngRequest(const std::string& path, int page, int width, int rotation = 0);

// The mean difference per colour channel (0-255) of two pictures of the same
// size; -1 when their sizes differ.
double MeanDifference(const Pixels& a, const Pixels& b);

}  // namespace quarvel::testing
