// The texts of a template sheet (each panel's name and size, and the spine
// line) typeset in the Korean UI font as a one-page PDF of the sheet's size,
// which the template draws over its guides: the fonts go in as subsets with
// a ToUnicode map, so that text tools read the labels.
#pragma once

#include <string>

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

// The labels of `guides` on a page of widthMM x heightMM: each centred in its
// panel, a spine's turned a quarter clockwise along it; `spineLine` under
// the back's label. A label wider than its panel's safe width is set smaller.
Result<std::string> TypesetTemplateLabels(double widthMM, double heightMM,
                                          const TemplateGuides& guides,
                                          const std::string& spineLine, const KoreanFaces& faces);

}  // namespace quarvel
