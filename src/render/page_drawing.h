// Draws one page of an open poppler document into a picture of a given width
// in pixels, turned by a quarter-turn rotation on top of the page's own. Only
// the picture's own pixels are allocated, however large the page is.
#pragma once

#include <cairo.h>
#include <poppler.h>

#include "core/error.h"
#include "render/picture.h"

namespace quarvel {

// Largest width that may be asked for, and largest side of any picture (a
// very tall page is drawn smaller than asked rather than huge).
constexpr int kMaxPictureWidth = 4096;
constexpr int kMaxPictureSide = 8192;

// The width of the page list's thumbnails, as the page asks for them
// (frontend/src/pages/thumbnails.ts THUMB_WIDTH): pictures drawn ahead are
// drawn at it so that the page's first asks find them ready.
constexpr int kThumbnailWidth = 120;

struct PageDrawing {
  int pageNo = 1;      // from 1
  int width = kThumbnailWidth;  // pixels, 1..kMaxPictureWidth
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

// The picture's size and placement for a page of `pageWidth` x `pageHeight`
// points (with the page's own rotation): checked once, shared by every way of
// drawing a page so that they give pictures of the same size.
struct PicturePlan {
  double scale = 1;  // pixels per point
  int turn = 0;      // our quarter turn, 0..270
  int width = 0;     // the whole picture, before the band is cut
  int height = 0;
  int bandX = 0;     // the columns drawn
  int bandWidth = 0;
};
Result<PicturePlan> PlanPicture(double pageWidth, double pageHeight, const PageDrawing& drawing);

// Sets `cr` (drawing into a surface of the plan's band) so that the page, in
// points with its own rotation and its top-left corner at the origin, lands
// turned and scaled in the picture.
void PlacePage(cairo_t* cr, const PicturePlan& plan);

Result<Picture> DrawPage(PopplerDocument* document, const PageDrawing& drawing);

}  // namespace quarvel
