/*
 * Derives the cut and fold positions of a cover sheet from its slot layout and strokes the marks
 * that point at them.
 */
#include "cover/crop_marks.h"

namespace quarvel {

// Works from left to right, each fold building on the one before. With backX 10, bleed 9, slots of
// 400 and a spine of 50, the x positions are 19, 410, 460 and 851. Only the outer edges move in by
// the bleed, as the slot widths already leave out the inner one.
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

void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in) {
  const TrimLines lines = trimLinesFor(in);
  const double backTrimX = lines.backTrimX;
  const double leftFoldX = lines.leftFoldX;
  const double rightFoldX = lines.rightFoldX;
  const double frontTrimX = lines.frontTrimX;
  const double topTrimY = lines.topTrimY;
  const double bottomTrimY = lines.bottomTrimY;
  const double reach = in.gap + in.markLen;  // from a trim line to a mark's far end

  sheet.SetStrokeColor(0, 0, 0);
  sheet.SetLineWidth(in.markWidth);
  // The gap counts from the trim line, not from the bleed edge.
  for (double x : {backTrimX, leftFoldX, rightFoldX, frontTrimX}) {
    sheet.Line(x, topTrimY - reach, x, topTrimY - in.gap);
    sheet.Line(x, bottomTrimY + in.gap, x, bottomTrimY + reach);
  }
  for (double y : {topTrimY, bottomTrimY}) {
    sheet.Line(backTrimX - reach, y, backTrimX - in.gap, y);
    sheet.Line(frontTrimX + in.gap, y, frontTrimX + reach, y);
  }
}

}  // namespace quarvel
