// PDFs of pages that carry pictures, made by code: the picture (JPEG made by
// libjpeg, or Flate-compressed samples, in one, three or four components),
// where the page's content places it, and the page's boxes, rotation and
// other keys.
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
// The same picture's samples, uncompressed.
std::string MakeQuadrantSamples(int width, int height, int components);
// Samples deflated as a Flate stream; with `pngPredictor`, each row first
// filtered with a PNG filter, the five types in turn (/Predictor 15).
std::string DeflateSamples(const std::string& samples, int width, int components, bool pngPredictor);

struct PicturePage {
  double mediaBox[4] = {0, 0, 300, 400};
  std::vector<double> cropBox;  // empty: none
  int rotate = 0;
  bool hasRotate = false;
  // The content stream; it names the picture /Im0.
  std::string content = "q 300 0 0 400 0 0 cm /Im0 Do Q";
  std::string data;                    // the picture's stream as stored
  std::string filter = "/DCTDecode";
  std::string decodeParms;             // PDF syntax; empty: none
  int width = 0, height = 0;           // as the dictionary says
  std::string colourSpace = "/DeviceRGB";  // PDF syntax, such as "[/ICCBased 9 0 R]" is not allowed: names only
  std::string extraImageKeys;  // more of the picture's dictionary, in PDF syntax
  // Gray samples of a soft mask of the picture's size, Flate-compressed
  // (DeflateSamples); empty: none.
  std::string softMask;
  bool annotated = false;      // a square annotation with an appearance
  // The boxes, rotation and resources given by the page tree, not the page.
  bool inherited = false;
};

void WritePicturePdf(const std::string& path, const std::vector<PicturePage>& pages);

}  // namespace quarvel::testing
