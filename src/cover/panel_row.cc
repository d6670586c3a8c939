#include "cover/panel_row.h"

#include "cover/case_row.h"
#include "cover/cover_form.h"
#include "cover/sheet_geometry.h"

namespace quarvel {
namespace {

constexpr double k = kPointsPerMM;

}  // namespace

SlotPage PageOf(const CoverParams& params, size_t set, Slot slot,
                const std::optional<PageSizeMM>& size) {
  const CoverPageItem& item = SetItem(params, set, slot);
  SlotPage p;
  p.turns = SlotQuarterTurns(params, set, slot);
  p.empty = item.IsEmpty();
  if (p.empty) {
    // An empty face is a white page of its own size; an empty spine or flap is its slot.
    if (slot == Slot::Front || slot == Slot::Back) {
      const PageSizeMM face = EmptyFaceSizeMM(params, item);
      p.width = face.width * k;
      p.height = face.height * k;
    }
  } else if (size) {
    p.width = size->width * k;
    p.height = size->height * k;
  }
  return p;
}

namespace {

// A front or back face with the bleed cut at its spine side and, when a flap
// folds there, at its outer side too.
RowPanel Face(Slot kind, size_t item, const SlotPage& page, double bleed, bool flapOutside) {
  RowPanel p;
  p.kind = kind;
  p.item = item;
  p.page = page;
  p.height = page.placedHeight();
  const double spineCut = CutBleed(bleed, page.placedWidth());
  const double rest = page.placedWidth() - spineCut;
  const double outerCut = flapOutside ? CutBleed(bleed, rest) : 0;
  p.width = rest - outerCut;
  // The cut on the slot's left: the back's outer side, the front's spine side.
  p.pageShift = kind == Slot::Back ? outerCut : spineCut;
  return p;
}

}  // namespace

RowPanel Flap(Slot kind, size_t item, const SlotPage& page, double flapWidth, double bleed,
              double height) {
  RowPanel p;
  p.kind = kind;
  p.item = item;
  p.page = page;
  p.width = flapWidth + bleed;
  p.height = height;
  // The front flap's fold is on its left; the back flap's on its right, under the clip.
  if (kind == Slot::FrontFlap) p.pageShift = CutBleed(bleed, page.placedWidth());
  return p;
}

double PanelRow::width() const {
  double w = 0;
  for (const RowPanel& p : panels) w += p.width;
  return w;
}

double CutBleed(double bleed, double width) {
  if (bleed <= 0 || width <= 0) return 0;
  double u = width - 0.1;
  if (u <= 0) return 0;
  return bleed <= u ? bleed : u;
}

PanelRow PanelRowFor(const CoverParams& params, size_t set, const SetPageSizes& sizes,
                     const SheetSettings& s) {
  const CoverForm form = CoverFormOf(params);
  if (form == CoverForm::Case || form == CoverForm::Jacket) {
    return CaseRowFor(params, set, sizes, s, form);
  }
  const bool spread = SetItem(params, set, Slot::Front).Spread;
  const bool flaps = CoverFormOf(params) == CoverForm::Flaps;
  const double flapBack = flaps ? params.FlapBackMM * k : 0;
  const double flapFront = flaps ? params.FlapFrontMM * k : 0;

  SlotPage front = PageOf(params, set, Slot::Front, sizes.front);
  const SlotPage spine = PageOf(params, set, Slot::Spine, sizes.spine);
  const SlotPage back = PageOf(params, set, Slot::Back, sizes.back);
  PanelRow row;
  if (spread) {
    // The spread covers the row; the faces take the back slot's size.
    row.spread = front;
    row.spreadItem = ItemIndex(set, Slot::Front);
    front = back;
  }
  row.coverHeight = std::max(front.placedHeight(), back.placedHeight());

  if (flapBack > 0) {
    row.panels.push_back(Flap(Slot::BackFlap, ItemIndex(set, Slot::BackFlap),
                              PageOf(params, set, Slot::BackFlap, sizes.backFlap), flapBack,
                              s.bleed, row.coverHeight));
  }
  row.panels.push_back(Face(Slot::Back, ItemIndex(set, Slot::Back), back, s.bleed, flapBack > 0));

  RowPanel sp;
  sp.kind = Slot::Spine;
  sp.item = ItemIndex(set, Slot::Spine);
  sp.page = spine;
  std::optional<double> spinePageWidth;
  if (!spine.empty) spinePageWidth = spine.placedWidth() / k;
  sp.width = SpineWidthMM(params, set, spinePageWidth) * k;
  sp.height = front.placedHeight();
  sp.centred = true;
  row.panels.push_back(sp);

  row.panels.push_back(
      Face(Slot::Front, ItemIndex(set, Slot::Front), front, s.bleed, flapFront > 0));
  if (flapFront > 0) {
    row.panels.push_back(Flap(Slot::FrontFlap, ItemIndex(set, Slot::FrontFlap),
                              PageOf(params, set, Slot::FrontFlap, sizes.frontFlap), flapFront,
                              s.bleed, row.coverHeight));
  }
  if (spread) {
    for (RowPanel& p : row.panels) p.covered = true;
  }
  return row;
}

}  // namespace quarvel
