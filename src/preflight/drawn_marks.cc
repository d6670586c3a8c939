#include "preflight/drawn_marks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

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

Result<bool> PopplerDrawsMarks(PopplerDocument* document, int pageNo) {
  const int count = document ? poppler_document_get_n_pages(document) : 0;
  if (pageNo < 1 || pageNo > count) return Errorf("페이지 번호가 올바르지 않습니다: %d / %d", {pageNo, count});
  std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document, pageNo - 1));
  if (!page) return Errorf("페이지를 읽을 수 없습니다: %d", {pageNo});
  double w = 0, h = 0;
  poppler_page_get_size(page.get(), &w, &h);
  if (!(w > 0 && h > 0)) return false;
  const double scale = kLookSide / std::max(w, h);
  const int pw = std::max(1, static_cast<int>(std::ceil(w * scale)));
  const int ph = std::max(1, static_cast<int>(std::ceil(h * scale)));
  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Error("그림을 만들 수 없습니다");
  std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_scale(cr.get(), scale, scale);
  poppler_page_render(page.get(), cr.get());
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < ph; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < pw; ++x) {
      if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) return true;
    }
  }
  return false;
}

}  // namespace quarvel::preflight
