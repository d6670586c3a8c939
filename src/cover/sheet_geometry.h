// The geometry of one cover sheet, computed once from the request and the
// sizes of the set's pages: the sheet, each panel (back, spine, front) with
// its slot, what of its page shows and where the page is drawn, the folds,
// the trim and bleed boxes and the crop marks. The PDF writer draws it, the
// preview shows it, preflight judges by it.
//
// SheetLayout is in millimetres from the sheet's top-left corner, x to the
// right, y downwards; inside, the layout works in points (mm x kPointsPerMM)
// as the sheet is written.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "barcode/barcode_drawing.h"
#include "core/error.h"
#include "cover/cover_params.h"
#include "cover/cover_set.h"
#include "cover/crop_marks.h"
#include "cover/page_sizes.h"

namespace quarvel {

constexpr double kPointsPerMM = 2.8346456693;

// The request-wide values in points.
struct SheetSettings {
  double bleed = 0;        // bleed of front and back on every side
  double markLen = 0;      // length of a crop mark
  double gap = 0;          // between a trim line and its crop mark
  double markWidth = 0.5;  // crop mark line width
  double spineOffsetX = 0, spineOffsetY = 0;  // shift of the spine artwork
  double cropWidth = 0, cropHeight = 0;       // trimmed page size for the page crop
  double topMargin = 0, rightMargin = 0;      // cover position on a given paper
  double paperWidth = 0, paperHeight = 0;     // the given paper
  bool useCropMark = false, usePaperSize = false, usePageCrop = false;
};
SheetSettings SheetSettingsFor(const CoverParams& params);

// One set's pages as placed on the sheet (points, after each page's turn).
struct PlacedPages {
  double frontWidth = 0, frontHeight = 0;
  double backWidth = 0, backHeight = 0;
  double spineWidth = 0;  // the spine slot
};

// Where one sheet's parts go (points from the sheet's top-left corner).
struct SheetGeometry {
  double sheetWidth = 0, sheetHeight = 0;
  double coverHeight = 0;      // the tallest face: front or back as placed
  double backX = 0;            // left edge of the back slot
  double top = 0;              // top edge of all three slots
  double spineX = 0;           // left edge of the spine slot, before the spine offset
  double frontX = 0;           // left edge of the front slot
  double backSlotWidth = 0;    // the back page less the bleed cut from its spine side
  double frontSlotWidth = 0;   // the front page less the bleed cut from its spine side
  double innerBleedFront = 0;  // bleed cut from the front's spine (left) side
  double innerBleedBack = 0;   // bleed cut from the back's spine (right) side
  double coverWidth = 0;       // back slot + spine + front slot
};
SheetGeometry ComputeSheetGeometry(const SheetSettings& s, const PlacedPages& pages);

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// A page as drawn: the box its turned page covers, its turn, and its size
// before the turn (as a viewer shows the page).
struct PlacedPageBox {
  Rect box;
  int quarterTurns = 0;
  double width = 0, height = 0;
};

struct Panel {
  Slot kind = Slot::Back;
  size_t item = 0;   // index in CoverPages
  Rect rect;         // the slot on the sheet (the spine's with its offset)
  Rect clip;         // what of the page shows
  std::optional<PlacedPageBox> page;  // none when nothing is drawn
  bool empty = false;  // an empty item: the slot is filled white
};

// A set's barcode as placed: its box on the sheet and its code.
struct PlacedBarcode {
  Rect box;
  BarcodeCode code;
  Rect panelTrim;  // the back panel's trim: its outer, top and bottom trim lines and its fold
};

struct SheetLayout {
  size_t set = 0;
  double widthMM = 0, heightMM = 0;
  std::optional<Rect> trimBox, bleedBox;  // as written: clipped to the sheet
  std::vector<Panel> panels;              // back, spine, front, left to right
  std::vector<LineSegment> folds;         // the spine's two edges, trim height
  std::vector<LineSegment> marks;         // crop and fold marks as drawn
  std::optional<PlacedBarcode> barcode;   // on the back panel
  double markWidthPt = 0.5;
  // The sheet has the given paper size, and what of the sheet the cover
  // needs: its bleed box and, when drawn, its marks (not clipped).
  bool onPaper = false;
  Rect needed;
};

// The sizes of a set's non-empty pages; none: not known (such a page is not
// drawn and counts as 0 x 0).
struct SetPageSizes {
  std::optional<PageSizeMM> front, spine, back;
};
SetPageSizes ReadSetPageSizes(const CoverParams& params, size_t set, PageSizeLookup& sizes);

// The layout of set `set` (a complete set of `params`).
SheetLayout LayOutSheet(const CoverParams& params, size_t set, const SetPageSizes& sizes);

const Panel& PanelOf(const SheetLayout& layout, Slot slot);

// How far the cover reaches beyond the given paper (millimetres, summed over
// both edges); none when it fits or the sheet is sized to the cover.
struct PaperOverflow {
  double widthMM = 0, heightMM = 0;
};
std::optional<PaperOverflow> PaperOverflowOf(const SheetLayout& layout);
// Fails, naming the set and by how much, when the cover does not fit its paper.
Status CheckFitsPaper(const SheetLayout& layout);

}  // namespace quarvel
