/*
 * Decodes a PNG held in memory into a cairo surface and compares two such pictures pixel by pixel.
 * A Pixels object owns its surface until destruction and is constructed even when decoding fails,
 * so check ok() before calling At.
 */
#include "support/png_pixels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarvel::testing {

Pixels::Pixels(const Picture& pic) {
  // Tracks the read position for the callback. It can live on the stack because cairo does all its
  // reading within the call below.
  struct Reader {
    const std::string* bytes;
    size_t at = 0;
  } reader{&pic.bytes};
  surface_ = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // Cairo expects exactly `length` bytes, so truncated data must be reported as an error.
        if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

Pixels::~Pixels() { cairo_surface_destroy(surface_); }

bool Pixels::ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
int Pixels::width() const { return cairo_image_surface_get_width(surface_); }
int Pixels::height() const { return cairo_image_surface_get_height(surface_); }

// Does no range check: x and y must lie inside a picture that decoded.
Rgb Pixels::At(int x, int y) const {
  const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return Rgb{static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

PictureRequest PngRequest(const std::string& path, int page, int width, int rotation) {
  PictureRequest r;
  r.path = path;
  r.drawing.pageNo = page;
  r.drawing.width = width;
  r.drawing.rotation = rotation;
  r.drawing.format = PictureFormat::kPng;
  return r;
}

double MeanDifference(const Pixels& a, const Pixels& b) {
  // A failed decode has width 0, so two failed pictures give -1 rather than 0 / 0.
  if (a.width() != b.width() || a.height() != b.height() || a.width() == 0) return -1;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      Rgb p = a.At(x, y), q = b.At(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  }
  // Three channels per pixel: two pixels differing by 30 in one channel in total give 30 / 6 = 5.
  return sum / (3.0 * a.width() * a.height());
}

}  // namespace quarvel::testing
