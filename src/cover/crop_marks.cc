#include "cover/crop_marks.h"

namespace quarvel {

TrimLines trimLinesFor(const CropMarkInputs& in) {
  TrimLines t;
  t.backTrimX = in.backX + in.bleed;
  t.leftFoldX = in.backX + in.backSlotWidth;
  t.rightFoldX = t.leftFoldX + in.spineWidth;
  t.frontTrimX = t.rightFoldX + in.frontSlotWidth - in.bleed;
  t.topTrimY = in.top + in.bleed;
  t.bottomTrimY = in.top + in.coverHeight - in.bleed;
  return t;
}

std::vector<LineSegment> cropMarkSegments(const CropMarkInputs& in) {
  const TrimLines t = trimLinesFor(in);
  const double reach = in.gap + in.markLen;  // from a trim line to a mark's far end
  std::vector<LineSegment> lines;
  for (double x : {t.backTrimX, t.leftFoldX, t.rightFoldX, t.frontTrimX}) {
    lines.push_back({x, t.topTrimY - reach, x, t.topTrimY - in.gap});
    lines.push_back({x, t.bottomTrimY + in.gap, x, t.bottomTrimY + reach});
  }
  for (double y : {t.topTrimY, t.bottomTrimY}) {
    lines.push_back({t.backTrimX - reach, y, t.backTrimX - in.gap, y});
    lines.push_back({t.frontTrimX + in.gap, y, t.frontTrimX + reach, y});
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
