/*
 * Builds the trim box from the crop marks' trim lines, grows it by the bleed, and clips both to
 * the sheet.
 */
#include "cover/page_boxes.h"

#include <algorithm>
#include <cmath>

namespace quarvel {
namespace {

// `b` clipped to the page [0, w] x [0, h]; none when nothing is left.
std::optional<pdf::Box> Clip(const pdf::Box& b, double w, double h) {
  const double x0 = std::max(b.x, 0.0), y0 = std::max(b.y, 0.0);
  const double x1 = std::min(b.x + b.w, w), y1 = std::min(b.y + b.h, h);
  // The negated comparisons also turn away NaN, which max and min pass through here.
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  return pdf::Box{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::optional<SheetBoxes> sheetBoxesFor(const CropMarkInputs& in, double sheetWidth,
                                        double sheetHeight) {
  const TrimLines t = trimLinesFor(in);
  const pdf::Box trim{t.leftTrimX, t.topTrimY, t.rightTrimX - t.leftTrimX,
                      t.bottomTrimY - t.topTrimY};
  // A negative bleed counts as 0, or the bleed box would lie inside the trim.
  const double b = std::max(in.bleed, 0.0);
  const pdf::Box grown{trim.x - b, trim.y - b, trim.w + 2 * b, trim.h + 2 * b};
  auto clippedTrim = Clip(trim, sheetWidth, sheetHeight);
  // With trim.x 5 and bleed 9 the left edge is 0, not -4.
  auto clippedBleed = Clip(grown, sheetWidth, sheetHeight);
  if (!clippedTrim || !clippedBleed) return std::nullopt;
  return SheetBoxes{*clippedTrim, *clippedBleed};
}

}  // namespace quarvel
