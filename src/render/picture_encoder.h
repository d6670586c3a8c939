// Encodes an opaque cairo image (CAIRO_FORMAT_RGB24 or ARGB32 drawn on white)
// as JPEG (libjpeg-turbo, straight from the BGRX pixels) or PNG.
#pragma once

#include <cairo.h>

#include "core/error.h"
#include "render/picture.h"

namespace quarvel {

// JPEG quality of page pictures: text and thin lines stay clean at 120 px.
constexpr int kPictureJpegQuality = 90;

Result<Picture> EncodePicture(cairo_surface_t* surface, PictureFormat format);

}  // namespace quarvel
