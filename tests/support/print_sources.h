// Sources as print tools write them, made with qpdf: layers (optional
// content) on or off for viewing and printing, annotations with and without
// the print flag, transparency, and a declared version. Coordinates are PDF
// points from the page's bottom-left corner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/pdf_fixtures.h"

namespace quarvel::testing {

struct Area {
  double x = 0, y = 0, w = 0, h = 0;
};

struct SourceLayer {
  std::string name = "guides";
  Rgb color{255, 0, 255};
  Area area{50, 50, 100, 100};
  bool viewOn = true;               // listed in the default /ON or /OFF
  std::optional<bool> printOn;      // a /Usage /Print state, applied by /AS for printing
  enum class Via { kMarkedContent, kForm, kMembership } via = Via::kMarkedContent;
};

struct SourceAnnotation {
  Area rect{20, 20, 40, 40};
  long long flags = 4;  // print
  Rgb color{0, 160, 0};
  // The appearance's box and matrix; its content fills the lower half of
  // the box with `color` and the upper half with `upperColor`.
  Area bbox{0, 0, 10, 10};
  std::string matrix;  // e.g. "[0 1 -1 0 0 0]"; empty: none
  Rgb upperColor{0, 160, 0};
  bool withStates = false;  // /AP /N holds /On (the colours) and /Off (red), /AS /On
  bool withAppearance = true;
  double opacity = 1;       // /CA
  int layer = -1;           // index into the source's layers for its /OC
};

struct PrintSource {
  double width = 200, height = 200;
  Rgb background{0, 0, 255};  // fills the page
  std::vector<SourceLayer> layers;
  std::vector<SourceAnnotation> annotations;
  std::string header = "1.3";
  std::string catalogVersion;  // e.g. "1.6"; empty: none
  // Transparency in the page's drawing.
  enum class Transparency { kNone, kAlpha, kBlend, kGroup, kSoftMaskImage } transparency =
      Transparency::kNone;
  bool baseStateOff = false;  // /BaseState /OFF: groups not listed /ON are off
};

// Writes the source to `path`; raises on failure.
void WritePrintSource(const std::string& path, const PrintSource& source);

}  // namespace quarvel::testing
