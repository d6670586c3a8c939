/*
 * Turns a cairo image surface into a Picture: cairo writes PNG itself through a callback that
 * appends to the picture's bytes, while JPEG goes row by row from the surface's memory through
 * libjpeg into a buffer that is then copied. Failure of either encoder comes back as an Error.
 */
#include "render/picture_encoder.h"

#include <cstdlib>

#include "render/jpeg_errors.h"

namespace quarvel {

namespace {

// Kept apart from EncodePicture so that nothing with a destructor lives
// across the setjmp.
bool encodeJpeg(const unsigned char* pixels, int width, int height, int stride, unsigned char** out,
                unsigned long* outSize) {
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = JpegErrorsOf(failure);
  // Returns zero when first called and nonzero when a libjpeg error jumps back here, so it must be
  // set before the first libjpeg call.
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // `*out` comes in null, so libjpeg allocates the buffer itself; the caller releases it with
  // free.
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  // cairo keeps 32-bit pixels in native order: B, G, R, X on little-endian.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  info.in_color_space = JCS_EXT_BGRX;
#else
  info.in_color_space = JCS_EXT_XRGB;
#endif
  // Needs in_color_space already set, and resets quality and DCT method, so those follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kPictureJpegQuality, TRUE);
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are found by stride, which may exceed width * 4: with a stride of 480, row 10 starts at
    // byte 4800. Widening to size_t keeps the product from overflowing int.
    JSAMPROW row = const_cast<unsigned char*>(pixels + static_cast<size_t>(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Result<Picture> EncodePicture(cairo_surface_t* surface, PictureFormat format) {
  // Finishes pending drawing, so that the pixels read directly below are complete.
  cairo_surface_flush(surface);
  Picture pic;
  pic.format = format;
  pic.width = cairo_image_surface_get_width(surface);
  pic.height = cairo_image_surface_get_height(surface);
  if (format == PictureFormat::kPng) {
    if (cairo_surface_write_to_png_stream(surface, appendPng, &pic.bytes) != CAIRO_STATUS_SUCCESS) {
      return Error("그림을 PNG로 저장하지 못했습니다");
    }
    return pic;
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  bool ok = encodeJpeg(cairo_image_surface_get_data(surface), pic.width, pic.height,
                       cairo_image_surface_get_stride(surface), &out, &outSize);
  if (ok) pic.bytes.assign(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  if (!ok) return Error("그림을 JPEG로 저장하지 못했습니다");
  return pic;
}

}  // namespace quarvel
