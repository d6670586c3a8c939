#include "cover/crop_marks.h"

namespace quarvel {

void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in) {
  const double backTrimX = in.backX + in.bleed;
  const double leftFoldX = in.backX + in.backSlotWidth;
  const double rightFoldX = leftFoldX + in.spineWidth;
  const double frontTrimX = rightFoldX + in.frontSlotWidth - in.bleed;
  const double topTrimY = in.top + in.bleed;
  const double bottomTrimY = in.top + in.coverHeight - in.bleed;
  const double reach = in.gap + in.markLen;  // from a trim line to a mark's far end

  sheet.SetStrokeColor(0, 0, 0);
  sheet.SetLineWidth(in.markWidth);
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
