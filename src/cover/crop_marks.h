// Crop and fold marks: short black lines outside the cover at the trim lines
// of the back and front covers and at the two folds of the spine.
#pragma once

#include "pdf/sheet_writer.h"

namespace quarvel {

// All values in points, from the sheet layout.
struct CropMarkInputs {
  double frontSlotWidth = 0;  // R′
  double spineWidth = 0;      // t
  double backSlotWidth = 0;   // P′
  double backHeight = 0;      // Q
  double backX = 0;           // L
  double top = 0;
  double gap = 0;
  double markLen = 0;
  double bleed = 0;
  double markWidth = 0.5;
};

// Draws twelve lines on the current sheet: at each of the four x positions
// (back trim, left fold, right fold, front trim) one above and one below the
// cover, and at the top and bottom trim lines one left and one right of it.
void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in);

}  // namespace quarvel
