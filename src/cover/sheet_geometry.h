// The geometry of one cover sheet, computed once from the request and the
// sizes of the set's pages: the sheet, each panel of the form's row
// (cover/panel_row.h: back, spine, front, and the flaps) with its slot, what of its page shows and where the page is drawn, the folds,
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
#include "cover/cover_form.h"
#include "cover/cover_params.h"
#include "cover/cover_set.h"
#include "cover/crop_marks.h"
#include "cover/page_sizes.h"
#include "cover/panel_row.h"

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

// Where the panel row goes on its sheet (points from the sheet's top-left
// corner): the sheet sized to the row (with room for the marks) or the given
// paper with the row against its top and right margins.
struct SheetFrame {
  double sheetWidth = 0, sheetHeight = 0;
  double left = 0;  // left edge of the row (the back's or back flap's slot)
  double top = 0;   // top edge of the slots
};
SheetFrame FrameRow(const SheetSettings& s, double rowWidth, double coverHeight);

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
  PanelPart part = PanelPart::Page;  // a case's turn-in or joint: part of the face of `kind`
  size_t item = 0;   // index in CoverPages (in FlapPages for a flap)
  Rect rect;         // the slot on the sheet (the spine's with its offset)
  Rect clip;         // what of the page shows (a case's board: with its turn-ins and joint)
  Rect trim;         // the panel's part of the trim box: between its folds or trim lines
  std::optional<PlacedPageBox> page;  // none when nothing is drawn
  bool empty = false;    // an empty item: the slot is filled white
  bool covered = false;  // under a full-spread page: nothing of the slot's own is drawn
};

// A full-spread page: one page over the whole row, centred on the bleed box
// and clipped to it.
struct PlacedSpread {
  size_t item = 0;  // the set's front item
  Rect clip;        // the bleed box
  std::optional<PlacedPageBox> page;
};

// A set's barcode as placed: its box on the sheet and its code.
struct PlacedBarcode {
  Rect box;
  BarcodeCode code;
  Rect panelTrim;  // the back panel's trim: its outer, top and bottom trim lines and its fold
};

struct SheetLayout {
  size_t set = 0;
  CoverForm form = CoverForm::Plain;
  double widthMM = 0, heightMM = 0;
  std::optional<Rect> trimBox, bleedBox;  // as written: clipped to the sheet
  std::vector<Panel> panels;              // the form's panel row, left to right
  std::optional<PlacedSpread> spread;     // over every panel
  std::vector<LineSegment> folds;         // where two panels meet, trim height
  std::vector<LineSegment> turnInFolds;   // a case's head and foot turn-in folds, trim width
  std::vector<LineSegment> cornerCuts;    // a case's 45-degree corner cuts
  std::optional<CaseMeasures> caseMeasures;  // case and jacket: the measures the row was built of
  std::vector<LineSegment> marks;         // crop and fold marks as drawn
  std::optional<PlacedBarcode> barcode;   // on the back panel
  double markWidthPt = 0.5;
  // The sheet has the given paper size, and what of the sheet the cover
  // needs: its bleed box and, when drawn, its marks (not clipped).
  bool onPaper = false;
  Rect needed;
};

SetPageSizes ReadSetPageSizes(const CoverParams& params, size_t set, PageSizeLookup& sizes);

// The layout of set `set` (a complete set of `params`).
SheetLayout LayOutSheet(const CoverParams& params, size_t set, const SetPageSizes& sizes);

// The panel of `slot` (a page's panel: a case's board, not its turn-in or
// joint); the first panel when the form has none of that kind.
const Panel& PanelOf(const SheetLayout& layout, Slot slot);
const Panel* FindPanel(const SheetLayout& layout, Slot slot);

// How far the cover reaches beyond the given paper (millimetres, summed over
// both edges); none when it fits or the sheet is sized to the cover.
struct PaperOverflow {
  double widthMM = 0, heightMM = 0;
};
std::optional<PaperOverflow> PaperOverflowOf(const SheetLayout& layout);
// Fails, naming the set and by how much, when the cover does not fit its paper.
Status CheckFitsPaper(const SheetLayout& layout);

}  // namespace quarvel
