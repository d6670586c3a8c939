// PDFs of pages that carry JPEG pictures, made by code: the picture (made by
// libjpeg in one, three or four components), where the page's content places
// it, and the page's boxes, rotation and other keys.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

// A picture of `width` x `height` pixels: four quadrants of distinct colours
// (red, green, blue, yellow from the top left, clockwise) shaded from dark
// at the top to light at the bottom, so that a picture drawn turned, mirrored
// or shifted differs clearly from the right one. Gray pictures shade the
// quadrants in four greys; CMYK ones carry an Adobe marker.
std::string MakeQuadrantJpeg(int width, int height, int components, int quality = 92);

struct JpegPicturePage {
  double mediaBox[4] = {0, 0, 300, 400};
  std::vector<double> cropBox;  // empty: none
  int rotate = 0;
  bool hasRotate = false;
  // The content stream; it names the picture /Im0.
  std::string content = "q 300 0 0 400 0 0 cm /Im0 Do Q";
  std::string jpeg;
  int width = 0, height = 0;  // as the dictionary says (0: the JPEG's own)
  std::string colourSpace = "/DeviceRGB";  // PDF syntax, such as "[/ICCBased 9 0 R]" is not allowed: names only
  std::string extraImageKeys;  // more of the picture's dictionary, in PDF syntax
  bool annotated = false;      // a square annotation with an appearance
  // The boxes, rotation and resources given by the page tree, not the page.
  bool inherited = false;
};

void WriteJpegPicturePdf(const std::string& path, const std::vector<JpegPicturePage>& pages);

}  // namespace quarvel::testing
