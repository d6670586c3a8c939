#include "cover/crop_marks.h"

namespace quarvel {

void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in) {
  const double x1 = in.backX + in.bleed;
  const double x2 = in.backX + in.backSlotWidth;
  const double x3 = x2 + in.spineWidth;
  const double x4 = x3 + in.frontSlotWidth - in.bleed;
  const double yT = in.top + in.bleed;
  const double yB = in.top + in.backHeight - in.bleed;
  const double reach = in.gap + in.markLen;

  sheet.SetStrokeColor(0, 0, 0);
  sheet.SetLineWidth(in.markWidth);
  for (double x : {x1, x2, x3, x4}) {
    sheet.Line(x, yT - reach, x, yT - in.gap);
    sheet.Line(x, yB + in.gap, x, yB + reach);
  }
  for (double y : {yT, yB}) {
    sheet.Line(x1 - reach, y, x1 - in.gap, y);
    sheet.Line(x4 + in.gap, y, x4 + reach, y);
  }
}

}  // namespace quarvel
