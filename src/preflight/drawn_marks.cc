/*
 * Draws a page at thumbnail size with poppler and cairo and reads the pixels back. DrawSmall does
 * the drawing for both public functions and has three outcomes: an error, an empty optional for a
 * page without a usable size, or a finished bitmap. One caller stops at the first pixel that is
 * not white, the other averages lightness over a box. Nothing is cached, so a repeated question
 * draws the page again.
 */
#include "preflight/drawn_marks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/format.h"

namespace quarvel::preflight {
namespace {

// The longer side of the picture looked at, in pixels: small enough to be
// cheap, large enough that a thin line still darkens a pixel.
constexpr double kLookSide = 96;

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

namespace {

// Page `pageNo` drawn on white with its longer side `side` pixels.
struct SmallDrawing {
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface;
  double scale = 0;  // pixels per point
  int width = 0, height = 0;
  // RGB24 keeps a pixel in 32 bits with the top 8 unused, so those are masked off before
  // comparing. Rows are found by stride, which may be wider than the pixels need. x and y are not
  // checked here.
  uint32_t At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xFFFFFFu;
  }
};

Result<std::optional<SmallDrawing>> DrawSmall(PopplerDocument* document, int pageNo, double side) {
  // A null document counts as having no pages, so any page number then gives the error below.
  const int count = document ? poppler_document_get_n_pages(document) : 0;
  if (pageNo < 1 || pageNo > count) return Errorf("페이지 번호가 올바르지 않습니다: %d / %d", {pageNo, count});
  std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document, pageNo - 1));
  if (!page) return Errorf("페이지를 읽을 수 없습니다: %d", {pageNo});
  double w = 0, h = 0;
  poppler_page_get_size(page.get(), &w, &h);
  // Tested before the division by the longer side; the negated form catches a NaN size too.
  if (!(w > 0 && h > 0)) return std::optional<SmallDrawing>{};
  SmallDrawing d;
  // A page of 595 × 842 points with side 96 gets a scale of about 0.114 and a width of 68 pixels.
  d.scale = side / std::max(w, h);
  d.width = std::max(1, static_cast<int>(std::ceil(w * d.scale)));
  d.height = std::max(1, static_cast<int>(std::ceil(h * d.scale)));
  d.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, d.width, d.height));
  if (cairo_surface_status(d.surface.get()) != CAIRO_STATUS_SUCCESS) return Error("그림을 만들 수 없습니다");
  std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(d.surface.get()));
  // A new RGB24 surface is black and poppler does not paint the paper, so without this bare paper
  // would count as marks.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), d.scale, d.scale);
  poppler_page_render(page.get(), cr.get());
  // cairo asks for a flush before its pixels are read directly.
  cairo_surface_flush(d.surface.get());
  return std::optional<SmallDrawing>{std::move(d)};
}

}  // namespace

Result<bool> PopplerDrawsMarks(PopplerDocument* document, int pageNo) {
  auto drawn = DrawSmall(document, pageNo, kLookSide);
  if (!drawn) return drawn.error();
  if (!*drawn) return false;
  const SmallDrawing& d = **drawn;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      // The test is for exact white: the faint edge of a thin line counts as a mark, white paint
      // on white does not.
      if (d.At(x, y) != 0xFFFFFFu) return true;
    }
  }
  return false;
}

Result<double> PopplerLightnessUnder(PopplerDocument* document, int pageNo, double x, double y,
                                     double w, double h) {
  // Twice the marks' side: a barcode's box is a tenth of a cover's width.
  auto drawn = DrawSmall(document, pageNo, 2 * kLookSide);
  if (!drawn) return drawn.error();
  if (!*drawn) return 1.0;
  const SmallDrawing& d = **drawn;
  // The box is rounded outwards to whole pixels: at a scale of 0.228, x 100 and w 80 cover columns
  // 22 to 41. Clamping leaves an empty range for a box that lies off the page.
  const int x0 = std::clamp(static_cast<int>(std::floor(x * d.scale)), 0, d.width);
  const int y0 = std::clamp(static_cast<int>(std::floor(y * d.scale)), 0, d.height);
  const int x1 = std::clamp(static_cast<int>(std::ceil((x + w) * d.scale)), 0, d.width);
  const int y1 = std::clamp(static_cast<int>(std::ceil((y + h) * d.scale)), 0, d.height);
  double sum = 0;
  int n = 0;
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      const uint32_t c = d.At(px, py);
      // The weights add up to 1, so white gives 1, black 0 and pure red 0.299.
      sum += (0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF)) / 255;
      ++n;
    }
  }
  // No pixels under the box counts as bare paper, as does a page without a size.
  return n ? sum / n : 1.0;
}

}  // namespace quarvel::preflight
