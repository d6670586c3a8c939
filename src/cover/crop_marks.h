// Crop and fold marks: short lines in the registration colour (on every
// plate, black to the eye) outside the cover at the trim lines
// of the back and front covers and at the two folds of the spine.
#pragma once

#include <vector>

#include "pdf/sheet_writer.h"

namespace quarvel {

// All values in points, from the sheet layout.
struct CropMarkInputs {
  double frontSlotWidth = 0;  // the front page less its inner bleed
  double spineWidth = 0;      // the spine slot
  double backSlotWidth = 0;   // the back page less its inner bleed
  double coverHeight = 0;     // the tallest face's placed height: the bottom trim line
  double backX = 0;           // left edge of the back slot
  double top = 0;             // top edge of the slots
  double gap = 0;             // between a trim line and its mark
  double markLen = 0;         // length of each mark
  double bleed = 0;           // outer bleed of front and back
  double markWidth = 0.5;     // line width
};

// The cut and fold lines of one sheet (points): where the marks point and
// where the sheet's trim box lies.
struct TrimLines {
  double backTrimX = 0;    // the back cover's outer trim line
  double leftFoldX = 0;    // the back cover's inner edge
  double rightFoldX = 0;   // the front cover's inner edge
  double frontTrimX = 0;   // the front cover's outer trim line
  double topTrimY = 0;     // the top trim line
  double bottomTrimY = 0;  // the bottom trim line, from the tallest face
};
TrimLines trimLinesFor(const CropMarkInputs& in);

struct LineSegment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The twelve marks, in drawing order: at each of the four x positions (back
// trim, left fold, right fold, front trim) one above and one below the
// cover, and at the top and bottom trim lines one left and one right of it.
std::vector<LineSegment> cropMarkSegments(const CropMarkInputs& in);

// Draws `lines` in the registration colour, `width` points wide, on the current sheet.
void drawMarkLines(pdf::SheetWriter& sheet, const std::vector<LineSegment>& lines, double width);

// The twelve marks of `in`, drawn.
void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in);

}  // namespace quarvel
