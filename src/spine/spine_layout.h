// Fitting of the spine text onto the strip: font sizes, the distance between
// characters, the gaps between blocks, the pads at top and bottom and the
// organization columns. Millimetres; origin at the strip's top-left corner,
// x to the right, y downwards. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spine/spine_text.h"

namespace quarvel {

struct spineLayout {
  double glyphSize = 0;   // font size of the top text
  double advance = 0;     // between centres of top characters: 1.2 x glyphSize
  double orgSize = 0;     // font size of the organization
  double orgAdvance = 0;  // between organization characters: 1.16 x orgSize
  double orgGap = 0;      // reserved between top text and organization: 1.8 x glyphSize
  double padTop = 0;
  double padBottom = 0;   // always padTop
  double startY = 0;      // centre of the first top character: 0.58 x glyphSize + padTop
  double orgLeftX = 0;    // centre line of the left organization column
  double orgRightX = 0;   // centre line of the right organization column
  bool twoOrgColumns = false;
  SpineCells orgLeft;
  SpineCells orgRight;
};

// The space after a top block that another block follows, as a factor of the
// glyph size: 0.42 after a title line, 1.35 after the subtitle, else 0.85.
double spineBlockGapFactor(std::string_view kind);

// The height that the top blocks need: every character cell one advance, plus the
// gaps between blocks. 0 when there is no character.
double measureTopBlocks(const std::vector<spineTextBlock>& blocks, double advance, double size);

// Fits the top blocks and the organization columns (left, right) onto a strip
// of width W and height H with `pad` at each end. The pad shrinks on strips
// too short for it; text that does not fit is scaled down as a whole, text
// that fits is never enlarged.
spineLayout fitSpineLayout(const std::vector<spineTextBlock>& blocks, const SpineCells& left,
                           const SpineCells& right, double W, double H, double pad);

// How close the typeset text of `request` comes to either long side of its
// strip (the folds), in millimetres: the top characters are glyphSize wide
// about the centre line, the organization columns orgSize about theirs.
// None when the request has no character.
std::optional<double> spineTextClearanceMM(const SpineTextRequest& request);

}  // namespace quarvel
