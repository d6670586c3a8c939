// Crop and fold marks: short lines in the registration colour (on every
// plate, black to the eye) outside the cover at its outer trim lines and at
// every fold between two panels (the spine's two, a flap's).
#pragma once

#include <vector>

#include "pdf/sheet_writer.h"

namespace quarvel {

// All values in points, from the sheet layout.
struct CropMarkInputs {
  double left = 0;             // the row's left edge: the outer bleed's edge
  std::vector<double> widths;  // the panels' slots, left to right (cover/panel_row.h)
  double top = 0;              // top edge of the slots
  double coverHeight = 0;      // the tallest face's placed height: the bottom trim line
  double gap = 0;              // between a trim line and its mark
  double markLen = 0;          // length of each mark
  double bleed = 0;            // the outer bleed
  double markWidth = 0.5;      // line width
  // Folds across the row this far inside the top and bottom trim lines (a
  // case's head and foot turn-ins): marked left and right of the cover.
  std::vector<double> headFolds;
};

// The cut and fold lines of one sheet (points): where the marks point and
// where the sheet's trim box lies.
struct TrimLines {
  double leftTrimX = 0;       // the row's outer trim line on the left (back or back flap)
  double rightTrimX = 0;      // the row's outer trim line on the right (front or front flap)
  std::vector<double> folds;  // where two panels meet, left to right
  double topTrimY = 0;        // the top trim line
  double bottomTrimY = 0;     // the bottom trim line, from the tallest face
};
TrimLines trimLinesFor(const CropMarkInputs& in);

struct LineSegment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The marks, in drawing order: at the left trim, each fold and the right trim
// one above and one below the cover, and at the top and bottom trim lines one
// left and one right of it (twelve for back | spine | front), then one left
// and one right of each head and foot fold.
std::vector<LineSegment> cropMarkSegments(const CropMarkInputs& in);

// Draws `lines` in the registration colour, `width` points wide, on the current sheet.
void drawMarkLines(pdf::SheetWriter& sheet, const std::vector<LineSegment>& lines, double width);

// The marks of `in`, drawn.
void drawCropMarks(pdf::SheetWriter& sheet, const CropMarkInputs& in);

}  // namespace quarvel
