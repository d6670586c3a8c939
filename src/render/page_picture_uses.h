// What a page draws that could be drawn from smaller samples: the pictures
// its own content places with Do (JPEG or Flate, eight bits per component,
// samples that stand for themselves), each with the largest size it is
// drawn at, and the page's size as poppler reads it. Read with qpdf.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

namespace quarvel {

struct PictureUse {
  std::string name;  // in the page's /XObject resources
  QPDFObjectHandle stream;
  int width = 0, height = 0, components = 0;
  double across = 0, down = 0;  // points its sides take at most on the page
  bool jpeg = true;             // else Flate
  bool pngPredictor = false;    // Flate rows with PNG filter bytes
};

struct PagePictureUses {
  // False for a page that must be drawn as it is: annotations, a size
  // poppler might read otherwise, content that cannot be read, or no picture
  // that could be smaller.
  bool usable = false;
  double width = 0, height = 0;  // points, with the page's own rotation
  std::vector<PictureUse> pictures;
};

// May raise qpdf's exceptions for a damaged page.
PagePictureUses FindPictureUses(QPDFObjectHandle page);

// An XObject the page's own content draws with Do, with the largest size (in
// page points) its unit square takes along each of its sides.
struct DrawnXObject {
  std::string name;  // in the page's /XObject resources
  double across = 0, down = 0;
};
// Every XObject the page's content draws; may raise for a damaged page.
std::vector<DrawnXObject> FindDrawnXObjects(QPDFObjectHandle page);

// The number of components of a colour space whose samples are plain numbers
// per component (device, calibrated, ICC-based), resolved through the
// resources' /ColorSpace; 0 for any other (a palette, a separation ...).
int SampleComponents(QPDFObjectHandle space, QPDFObjectHandle resources);

}  // namespace quarvel
