// The row of panels a cover form lays side by side on its sheet, left to
// right, before the row is placed: each panel's slot width and height, its
// page and where that page lies against the slot. A form is a list of
// panels; the sheet, its folds, trim and bleed boxes and marks follow from
// the row (cover/sheet_geometry.h).
//
//   plain:  back | spine | front
//   flaps:  back flap | back | spine | front | front flap  (a flap of width 0 is left out)
//   case:   turn-in | back board | joint | spine board | joint | front board | turn-in
//   jacket: the flaps row with the case's widths (cover/case_row.h)
//
// The row's two end panels keep their outer bleed; every other bleed is cut
// at its fold: at the spine as ever, and at a flap's fold.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "cover/case_form.h"
#include "cover/cover_params.h"
#include "cover/cover_set.h"
#include "cover/page_sizes.h"

namespace quarvel {

struct SheetSettings;

// One page of the set before layout (points).
struct SlotPage {
  bool empty = false;
  double width = 0, height = 0;  // as a viewer shows the page
  int turns = 0;                 // the slot's quarter turns
  double placedWidth() const { return turns % 2 ? height : width; }
  double placedHeight() const { return turns % 2 ? width : height; }
  bool drawable() const { return !empty && width > 0 && height > 0; }
};

// The sizes of a set's non-empty pages; none: not known (such a page is not
// drawn and counts as 0 x 0). Flaps are read only for the flaps form.
struct SetPageSizes {
  std::optional<PageSizeMM> front, spine, back;
  std::optional<PageSizeMM> frontFlap, backFlap;
};

// What a panel of the row is: the slot of a page (a face or a case's board,
// the spine or spine board, a flap), or a case's turn-in or joint, which
// belongs to the face beside it and shows that face's page.
enum class PanelPart { Page, TurnIn, Joint };

struct RowPanel {
  Slot kind = Slot::Back;
  PanelPart part = PanelPart::Page;
  size_t item = 0;       // ItemIndex(set, kind)
  SlotPage page;
  double width = 0;      // the slot on the sheet, with the outer bleed at the row's ends
  double height = 0;     // the slot's height
  double pageShift = 0;  // the page's left edge lies this far left of the slot (its cut bleed)
  bool centred = false;  // the page is centred in the slot (the spine, a case's board)
  double centreShift = 0;  // a centred page's centre lies this far right of the slot's
  double clipBefore = 0, clipAfter = 0;  // the page shows this far left and right of the slot too
  bool covered = false;  // a full-spread page covers this slot: nothing of its own is drawn
};

struct PanelRow {
  std::vector<RowPanel> panels;  // left to right
  double coverHeight = 0;        // the tallest face as placed: the bottom trim line
  // Folds across the row, this far inside the top and bottom trim lines (a
  // case's head and foot turn-ins).
  std::vector<double> headFolds;
  std::optional<CaseMeasures> caseMeasures;  // the case and jacket forms' measures (mm)
  double width() const;
  // The spread of a set whose front slot holds a full-spread page.
  std::optional<SlotPage> spread;
  size_t spreadItem = 0;
};

// The bleed cut from a page's side: the bleed, but at most the page's placed
// width less 0.1 point.
double CutBleed(double bleed, double width);

// A face's page as the set gives it (an empty face is a white page of its own size).
SlotPage PageOf(const CoverParams& params, size_t set, Slot slot,
                const std::optional<PageSizeMM>& size);

// A flap: its trim width and its outer bleed; the page's fold-side bleed is cut.
RowPanel Flap(Slot kind, size_t item, const SlotPage& page, double flapWidth, double bleed,
              double height);

// The set's row in points. In a set with a full-spread front, both faces are
// sized as its back slot is (its page, or an empty back's size) and every
// slot is covered.
PanelRow PanelRowFor(const CoverParams& params, size_t set, const SetPageSizes& sizes,
                     const SheetSettings& s);

}  // namespace quarvel
