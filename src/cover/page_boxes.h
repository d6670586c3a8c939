// The trim and bleed boxes of a cover sheet, from the same numbers as its
// crop marks: prepress tools and printers' RIPs find the cut in the file
// without reading the marks.
#pragma once

#include <optional>

#include "cover/crop_marks.h"
#include "pdf/sheet_writer.h"

namespace quarvel {

struct SheetBoxes {
  pdf::Box trim;   // the panel row without its outer bleed
  pdf::Box bleed;  // the trim box grown by the bleed on every side
};

// The boxes of a sheet of `sheetWidth` x `sheetHeight` points laid out as
// `in` says; both are clipped to the sheet. None when the trim box has no
// area on the sheet (a cover larger than a given paper, or no cover at all).
std::optional<SheetBoxes> sheetBoxesFor(const CropMarkInputs& in, double sheetWidth,
                                        double sheetHeight);

}  // namespace quarvel
