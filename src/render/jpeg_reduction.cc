#include "render/jpeg_reduction.h"

#include <algorithm>
#include <cmath>

#include "render/jpeg_errors.h"

namespace quarvel {

namespace {

// The colour transform of a three- or four-component JPEG as poppler decides
// it: the Adobe marker's when there is one; otherwise none for components
// named R, G, B and for four components, and YCbCr for three.
void chooseColourSpaces(jpeg_decompress_struct& info) {
  bool transform;
  if (info.saw_Adobe_marker) {
    transform = info.Adobe_transform != 0;
  } else if (info.num_components == 3) {
    const jpeg_component_info* c = info.comp_info;
    transform = info.saw_JFIF_marker || !(c[0].component_id == 'R' && c[1].component_id == 'G' &&
                                          c[2].component_id == 'B');
  } else {
    transform = false;
  }
  if (info.num_components == 3) {
    info.jpeg_color_space = transform ? JCS_YCbCr : JCS_RGB;
    info.out_color_space = JCS_RGB;
  } else if (info.num_components == 4) {
    info.jpeg_color_space = transform ? JCS_YCCK : JCS_CMYK;
    info.out_color_space = JCS_CMYK;
  } else {
    info.out_color_space = JCS_GRAYSCALE;
  }
}

// Kept apart so that nothing with a destructor lives across the setjmp: the
// samples go into `out`, which the caller owns and sizes after the header.
bool decode(const std::string& jpeg, int eighths, int width, int height, int components, ReducedPicture* out) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = JpegErrorsOf(failure);
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (info.num_components != components || static_cast<int>(info.image_width) != width ||
      static_cast<int>(info.image_height) != height ||
      (components != 1 && components != 3 && components != 4)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  chooseColourSpaces(info);
  info.scale_num = static_cast<unsigned>(eighths);
  info.scale_denom = 8;
  jpeg_start_decompress(&info);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  out->components = info.output_components;
  const size_t rowBytes = static_cast<size_t>(out->width) * static_cast<size_t>(out->components);
  out->samples.resize(rowBytes * static_cast<size_t>(out->height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out->samples.data()) + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return !failure.warned;
}

}  // namespace

Result<ReducedPicture> DecodeReducedJpeg(const std::string& jpeg, int eighths, int width, int height,
                                         int components) {
  if (eighths < 1 || eighths > 8) return Error("그림의 축소 비율이 올바르지 않습니다");
  ReducedPicture out;
  if (!decode(jpeg, eighths, width, height, components, &out)) return Error("JPEG 그림을 읽을 수 없습니다");
  return out;
}

int EighthsFor(double across, double down, int width, int height) {
  if (width < 1 || height < 1 || !(across >= 0) || !(down >= 0)) return 9;
  const double need = std::max(8 * across / width, 8 * down / height);
  if (!(need <= 8)) return 9;
  return std::max(1, static_cast<int>(std::ceil(need - 1e-9)));
}

}  // namespace quarvel
