/*
 * Computes trim and fold positions from the panel widths, turns them into line segments and
 * strokes them. The y values grow downward, so subtracting moves a mark up.
 */
#include "cover/crop_marks.h"

namespace quarvel {

TrimLines trimLinesFor(const CropMarkInputs& in) {
  TrimLines t;
  // With left 0, widths 100, 10, 100 and bleed 3, the folds are 100 and 110 and the trims 3 and
  // 207. The last panel's edge is no fold.
  double x = in.left;
  for (size_t i = 0; i < in.widths.size(); ++i) {
    x += in.widths[i];
    if (i + 1 < in.widths.size()) t.folds.push_back(x);
  }
  t.leftTrimX = in.left + in.bleed;
  t.rightTrimX = x - in.bleed;
  t.topTrimY = in.top + in.bleed;
  t.bottomTrimY = in.top + in.coverHeight - in.bleed;
  return t;
}

std::vector<LineSegment> cropMarkSegments(const CropMarkInputs& in) {
  const TrimLines t = trimLinesFor(in);
  const double reach = in.gap + in.markLen;  // from a trim line to a mark's far end
  std::vector<LineSegment> lines;
  // The trims and folds share one list because each gets the same pair of vertical marks.
  std::vector<double> xs{t.leftTrimX};
  xs.insert(xs.end(), t.folds.begin(), t.folds.end());
  xs.push_back(t.rightTrimX);
  for (double x : xs) {
    lines.push_back({x, t.topTrimY - reach, x, t.topTrimY - in.gap});
    lines.push_back({x, t.bottomTrimY + in.gap, x, t.bottomTrimY + reach});
  }
  for (double y : {t.topTrimY, t.bottomTrimY}) {
    lines.push_back({t.leftTrimX - reach, y, t.leftTrimX - in.gap, y});
    lines.push_back({t.rightTrimX + in.gap, y, t.rightTrimX + reach, y});
  }
  // Each distance is used twice, inward from the top and from the bottom: 40 with trims at 10 and
  // 500 marks 50 and 460.
  for (double d : in.headFolds) {
    for (double y : {t.topTrimY + d, t.bottomTrimY - d}) {
      lines.push_back({t.leftTrimX - reach, y, t.leftTrimX - in.gap, y});
      lines.push_back({t.rightTrimX + in.gap, y, t.rightTrimX + reach, y});
    }
  }
  return lines;
}

void drawMarkLines(pdf::SheetWriter& sheet, const std::vector<LineSegment>& lines, double width) {
  sheet.SetStrokeRegistration();
  sheet.SetLineWidth(width);
  for (const LineSegment& l : lines) sheet.Line(l.x1, l.y1, l.x2, l.y2);
}

void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in) {
  drawMarkLines(sheet, cropMarkSegments(in), in.markWidth);
}

}  // namespace quarvel
