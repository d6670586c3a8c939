/*
 * Renders one page into an encoded picture. PlanPicture turns the page size and the request into a
 * scale, whole-pixel sizes and a band of columns; DrawPage then creates a surface of just that
 * band, and PlacePage sets the cairo matrix that lands the page on it. Failures come back as error
 * results, with the deleters releasing poppler and cairo objects on each return path.
 */
#include "render/page_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/format.h"
#include "render/picture_encoder.h"

namespace quarvel {

namespace {

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

Result<int> QuarterTurn(long long degrees) {
  // The remainder keeps the sign of the dividend: -90 stays -90 and becomes 270 below, while 450
  // gives 90.
  long long r = degrees % 360;
  if (r < 0) r += 360;
  if (r % 90 != 0) return Errorf("회전 각도는 90도 단위여야 합니다: %d", {degrees});
  return static_cast<int>(r);
}

Result<PicturePlan> PlanPicture(double pageW, double pageH, const PageDrawing& drawing) {
  if (drawing.width < 1 || drawing.width > kMaxPictureWidth) {
    return Errorf("그림 너비가 올바르지 않습니다: %d", {drawing.width});
  }
  Result<int> turn = QuarterTurn(drawing.rotation);
  if (!turn) return turn.error();
  const bool sideways = *turn == 90 || *turn == 270;
  const double turnedW = sideways ? pageH : pageW;
  const double turnedH = sideways ? pageW : pageH;
  // Written as negated comparisons so that NaN is refused too, before the width is divided by it.
  if (!(turnedW > 0) || !(turnedH > 0) || !std::isfinite(turnedW) || !std::isfinite(turnedH)) {
    return Errorf("페이지 크기가 올바르지 않습니다: %d", {drawing.pageNo});
  }
  PicturePlan plan;
  plan.turn = *turn;
  plan.scale = drawing.width / turnedW;
  // A 100 x 10000 page asked at width 1000 would be 100000 high; the scale drops from 10 to 0.8192
  // and the picture becomes 82 x 8192.
  if (turnedH * plan.scale > kMaxPictureSide) plan.scale = kMaxPictureSide / turnedH;
  plan.width = std::clamp(static_cast<int>(std::lround(turnedW * plan.scale)), 1, kMaxPictureWidth);
  plan.height = std::clamp(static_cast<int>(std::lround(turnedH * plan.scale)), 1, kMaxPictureSide);
  // Checked against the planned width, which may be less than the width asked for.
  if (drawing.bandWidth < 0 || drawing.bandX < 0 || (drawing.bandWidth > 0 && drawing.bandX >= plan.width)) {
    return Errorf("그림의 범위가 올바르지 않습니다: %d, %d", {drawing.bandX, drawing.bandWidth});
  }
  plan.bandX = drawing.bandWidth > 0 ? drawing.bandX : 0;
  plan.bandWidth = drawing.bandWidth > 0 ? std::min(drawing.bandWidth, plan.width - plan.bandX) : plan.width;
  return plan;
}

void PlacePage(cairo_t* cr, const PicturePlan& plan) {
  // The band's first column at the surface's left edge.
  cairo_translate(cr, -plan.bandX, 0);
  // Clockwise quarter turns about the picture's corner.
  switch (plan.turn) {
    case 90:
      cairo_translate(cr, plan.width, 0);
      break;
    case 180:
      cairo_translate(cr, plan.width, plan.height);
      break;
    case 270:
      cairo_translate(cr, 0, plan.height);
      break;
    default:
      break;
  }
  // Cairo applies the last call first: points are scaled, turned, then shifted. A turn of 90 sends
  // the page to negative x, and the shift by the width brings it back.
  cairo_rotate(cr, plan.turn * std::numbers::pi / 180.0);
  cairo_scale(cr, plan.scale, plan.scale);
}

Result<Picture> DrawPage(PopplerDocument* document, const PageDrawing& drawing) {
  // A null document counts as having no pages, so every page number is refused.
  int count = document ? poppler_document_get_n_pages(document) : 0;
  if (drawing.pageNo < 1 || drawing.pageNo > count) {
    return Errorf("페이지 번호가 올바르지 않습니다: %d / %d", {drawing.pageNo, count});
  }
  std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document, drawing.pageNo - 1));
  if (!page) return Errorf("페이지를 읽을 수 없습니다: %d", {drawing.pageNo});

  // The page's size with its own rotation.
  double pageW = 0, pageH = 0;
  poppler_page_get_size(page.get(), &pageW, &pageH);
  Result<PicturePlan> plan = PlanPicture(pageW, pageH, drawing);
  if (!plan) return plan.error();

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, plan->bandWidth, plan->height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Error("그림을 그릴 메모리가 부족합니다");
  }
  {
    std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    PlacePage(cr.get(), *plan);
    poppler_page_render(page.get(), cr.get());
    // A cairo context keeps its first error, so one check covers all the drawing calls above.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return Errorf("페이지를 그리지 못했습니다: %d", {drawing.pageNo});
    }
  }
  return EncodePicture(surface.get(), drawing.format);
}

}  // namespace quarvel
