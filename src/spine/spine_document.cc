/*
 * Wraps a cairo context on a PDF surface that streams its output into bytes_. The constructor
 * scales the context to millimetres, the drawing calls work in that unit, and Finish closes the
 * surface before converting the collected bytes to process colours. SetFont has to succeed before
 * Text draws or CharWidth measures anything.
 */
#include "spine/spine_document.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "pdf/process_colours.h"
#include "spine/spine_text.h"

namespace quarvel {
namespace {

constexpr double kPointsPerMM = 72.0 / 25.4;

// The separator keeps family and style apart, so "AB" with "" differs from "A" with "B".
std::string FontKey(const std::string& family, const std::string& style) {
  return family + "\n" + style;
}

}  // namespace

SpineDocument::SpineDocument(double widthMM, double heightMM) {
  // The surface is sized in points and keeps `this` for Collect, so the object must stay at its
  // address.
  surface_ = cairo_pdf_surface_create_for_stream(&SpineDocument::Collect, this,
                                                 widthMM * kPointsPerMM, heightMM * kPointsPerMM);
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, kPointsPerMM, kPointsPerMM);
  // Advances as designed, not snapped to a device grid.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

// Does work only when Finish was not called, since Finish nulls both pointers. Finishing may still
// write through Collect, which is fine while bytes_ exists.
SpineDocument::~SpineDocument() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
}

cairo_status_t SpineDocument::Collect(void* closure, const unsigned char* data,
                                      unsigned int length) {
  auto* self = static_cast<SpineDocument*>(closure);
  self->bytes_.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void SpineDocument::NextPage(double widthMM, double heightMM) {
  // The page must be emitted first: the new size applies to the page that follows.
  cairo_show_page(cr_);
  cairo_pdf_surface_set_size(surface_, widthMM * kPointsPerMM, heightMM * kPointsPerMM);
}

void SpineDocument::AddFont(const std::string& family, const std::string& style,
                            std::shared_ptr<const FontFace> face) {
  fonts_[FontKey(family, style)] = std::move(face);
}

bool SpineDocument::HasFont(const std::string& family, const std::string& style) const {
  return fonts_.count(FontKey(family, style)) > 0;
}

void SpineDocument::SetFont(const std::string& family, const std::string& style, double sizePt) {
  auto it = fonts_.find(FontKey(family, style));
  if (it == fonts_.end()) {
    // With no such font, Text draws nothing and CharWidth gives 0 until a later SetFont succeeds.
    hasFont_ = false;
    return;
  }
  // 10 pt becomes about 3.53 mm, which the context's scale turns back into 10 pt on the page.
  fontSizeMM_ = std::max(sizePt, 1.0) / kPointsPerMM;
  font_ = it->second.get();
  cairo_set_font_face(cr_, it->second->face());
  cairo_set_font_size(cr_, fontSizeMM_);
  hasFont_ = true;
}

double SpineDocument::CharWidth(char32_t c) const {
  if (!hasFont_ || !Ok()) return 0;
  return font_->AdvanceEm(c) * fontSizeMM_;
}

void SpineDocument::SetFillColor(int r, int g, int b) {
  fill_[0] = r / 255.0;
  fill_[1] = g / 255.0;
  fill_[2] = b / 255.0;
}

void SpineDocument::SetTextColor(int r, int g, int b) {
  text_[0] = r / 255.0;
  text_[1] = g / 255.0;
  text_[2] = b / 255.0;
}

void SpineDocument::FillRect(double x, double y, double w, double h) {
  // cairo has a single source colour for fills and text, so each drawing call sets its own.
  cairo_set_source_rgb(cr_, fill_[0], fill_[1], fill_[2]);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void SpineDocument::Text(double x, double y, std::u32string_view text) {
  if (!hasFont_) return;
  cairo_set_source_rgb(cr_, text_[0], text_[1], text_[2]);
  cairo_move_to(cr_, x, y);
  cairo_show_text(cr_, EncodeUtf8(text).c_str());
}

// This saves cairo's state but not font_ or fontSizeMM_, so a font chosen in between must be
// selected again after RestoreState.
void SpineDocument::SaveState() { cairo_save(cr_); }
void SpineDocument::RestoreState() { cairo_restore(cr_); }

void SpineDocument::RotateClockwise(double degrees, double x, double y) {
  // y grows downwards, so a positive cairo angle turns clockwise on the page.
  cairo_translate(cr_, x, y);
  cairo_rotate(cr_, degrees * M_PI / 180.0);
  // cairo applies the last transformation first: the pivot moves to the origin, turns, and moves
  // back. At 90 degrees about (10, 20), the point (15, 20) lands on (10, 25).
  cairo_translate(cr_, -x, -y);
}

bool SpineDocument::Ok() const { return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

Result<std::string> SpineDocument::Finish() {
  // Read before the context is destroyed, as its status goes with it.
  cairo_status_t drawn = cairo_status(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Writes out what is left of the file, so bytes_ is complete only after this.
  cairo_surface_finish(surface_);
  cairo_status_t written = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (drawn != CAIRO_STATUS_SUCCESS) return Error(cairo_status_to_string(drawn));
  if (written != CAIRO_STATUS_SUCCESS) return Error(cairo_status_to_string(written));
  // cairo paints in DeviceRGB; the press gets the text in K alone.
  return pdf::InProcessColours(bytes_);
}

}  // namespace quarvel
