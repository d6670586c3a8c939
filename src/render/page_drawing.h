// Draws one page of an open poppler document into a picture of a given width
// in pixels, turned by a quarter-turn rotation on top of the page's own. Only
// the picture's own pixels are allocated, however large the page is.
#pragma once

#include <poppler.h>

#include "core/error.h"
#include "render/picture.h"

namespace quarvel {

// Largest width that may be asked for, and largest side of any picture (a
// very tall page is drawn smaller than asked rather than huge).
constexpr int kMaxPictureWidth = 4096;
constexpr int kMaxPictureSide = 8192;

struct PageDrawing {
  int pageNo = 1;      // from 1
  int width = 120;     // pixels, 1..kMaxPictureWidth
  int rotation = 0;    // 0, 90, 180 or 270, clockwise, added to the page's own
  PictureFormat format = PictureFormat::kJpeg;
  // Only the columns bandX .. bandX + bandWidth - 1 of the picture (bandWidth
  // 0: all of it), cut to the picture: a spine shows a narrow band from the
  // middle of its page, and drawing only that band spares most of the work.
  int bandX = 0;
  int bandWidth = 0;
};

// A rotation in degrees as 0..359; an angle that is not a quarter turn is an error.
Result<int> QuarterTurn(long long degrees);

Result<Picture> DrawPage(PopplerDocument* document, const PageDrawing& drawing);

}  // namespace quarvel
