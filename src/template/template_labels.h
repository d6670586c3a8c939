// The texts of template sheets (each panel's name and size, and the spine
// line) typeset in the Korean UI font as a PDF page of each sheet's size,
// which the template draws over its guides: the fonts go in as subsets with
// a ToUnicode map, so that text tools read the labels.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "cover/sheet_geometry.h"
#include "spine/spine_fonts.h"
#include "template/template_guides.h"

namespace quarvel {

// The colour of a template's guides and labels (red, green, blue 0..255).
struct GuideColour {
  int r = 0, g = 0, b = 0;
};
inline constexpr GuideColour kLabelColour{0, 94, 184};

// The labels of one sheet of widthMM x heightMM: each panel's centred in
// it, a spine's turned a quarter clockwise along it; `spineLine` under the
// back's label. A label wider than its panel's safe width is set smaller.
struct LabelPage {
  double widthMM = 0, heightMM = 0;
  const TemplateGuides* guides = nullptr;
  std::string spineLine;
};

// All sheets' labels in one document, a page each in order: one file, and
// the font's glyphs embedded once for all of them.
Result<std::string> TypesetTemplateLabels(const std::vector<LabelPage>& pages,
                                          const KoreanFaces& faces);

}  // namespace quarvel
