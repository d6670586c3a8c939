/*
 * Lays out the hardcover case or its jacket as a row of panels from back to front, in points. The
 * faces of a set are resolved first; the block's trim and thickness then give the case measures in
 * millimetres, and these fix the widths of the boards, joints and spine. The jacket is derived
 * from the same case measures, so a change to the case parameters moves both forms.
 */
#include "cover/case_row.h"

#include <algorithm>

#include "cover/sheet_geometry.h"

namespace quarvel {
namespace {

constexpr double k = kPointsPerMM;

struct SetFaces {
  SlotPage front, spine, back;
  std::optional<SlotPage> spread;
};

// A full-spread front stands for the whole row; the faces then take the back
// slot's size, as in the other forms.
SetFaces FacesOf(const CoverParams& params, size_t set, const SetPageSizes& sizes) {
  SetFaces f{PageOf(params, set, Slot::Front, sizes.front),
             PageOf(params, set, Slot::Spine, sizes.spine),
             PageOf(params, set, Slot::Back, sizes.back), std::nullopt};
  // The copy also protects the measures: SetCaseMeasures takes the larger of the two faces, and a
  // spread left in `front` would pass its whole width off as the block's.
  if (SetItem(params, set, Slot::Front).Spread) {
    f.spread = f.front;
    f.front = f.back;
  }
  return f;
}

RowPanel Part(Slot kind, PanelPart part, size_t set, double width, double height) {
  RowPanel p;
  p.kind = kind;
  p.part = part;
  p.item = ItemIndex(set, kind);
  p.width = width;
  p.height = height;
  return p;
}

RowPanel Centred(Slot kind, size_t set, const SlotPage& page, double width, double height) {
  RowPanel p = Part(kind, PanelPart::Page, set, width, height);
  p.page = page;
  p.centred = true;
  return p;
}

void CaseRow(PanelRow& row, size_t set, const SetFaces& f, const CaseMeasures& m, double bleed) {
  const double h = row.coverHeight;
  // The outer bleed is counted into the end panels, so the row is the case width plus two bleeds:
  // a 15 mm turn-in with 3 mm bleed makes a panel of 18 mm.
  const double turnIn = (m.turnIn + bleed) * k, joint = m.joint * k, board = m.boardWidth * k;
  RowPanel back = Centred(Slot::Back, set, f.back, board, h);
  // The clip distances equal the widths of the neighbouring panels, so the two faces mirror each
  // other: turn-in then joint for the back, joint then turn-in for the front.
  back.clipBefore = turnIn;
  back.clipAfter = joint;
  RowPanel front = Centred(Slot::Front, set, f.front, board, h);
  front.clipBefore = joint;
  front.clipAfter = turnIn;
  row.panels = {Part(Slot::Back, PanelPart::TurnIn, set, turnIn, h),
                back,
                Part(Slot::Back, PanelPart::Joint, set, joint, h),
                Centred(Slot::Spine, set, f.spine, m.spineBoard * k, h),
                Part(Slot::Front, PanelPart::Joint, set, joint, h),
                front,
                Part(Slot::Front, PanelPart::TurnIn, set, turnIn, h)};
  row.headFolds = {m.turnIn * k};
}

void JacketRow(PanelRow& row, const CoverParams& params, size_t set, const SetPageSizes& sizes,
               const SetFaces& f, const JacketMeasures& j, double bleed) {
  const double h = row.coverHeight, b = bleed * k;
  const bool backFlap = j.flapBack > 0, frontFlap = j.flapFront > 0;
  // A face at the row's end carries the outer bleed; its page stays centred on the trim.
  RowPanel back = Centred(Slot::Back, set, f.back, j.face * k + (backFlap ? 0 : b), h);
  // The extra bleed lies on the outer side only, which moves the panel's centre outwards by half
  // of it. With 3 mm bleed the page goes back 1.5 mm towards the spine; the front needs the
  // opposite sign.
  if (!backFlap) back.centreShift = b / 2;
  RowPanel front = Centred(Slot::Front, set, f.front, j.face * k + (frontFlap ? 0 : b), h);
  if (!frontFlap) front.centreShift = -b / 2;
  if (backFlap) {
    row.panels.push_back(Flap(Slot::BackFlap, ItemIndex(set, Slot::BackFlap),
                              PageOf(params, set, Slot::BackFlap, sizes.backFlap), j.flapBack * k,
                              b, h));
  }
  row.panels.push_back(back);
  row.panels.push_back(Centred(Slot::Spine, set, f.spine, j.spine * k, h));
  row.panels.push_back(front);
  if (frontFlap) {
    row.panels.push_back(Flap(Slot::FrontFlap, ItemIndex(set, Slot::FrontFlap),
                              PageOf(params, set, Slot::FrontFlap, sizes.frontFlap),
                              j.flapFront * k, b, h));
  }
}

}  // namespace

CaseMeasures SetCaseMeasures(const CoverParams& params, size_t set, const SetPageSizes& sizes) {
  const SetFaces f = FacesOf(params, set, sizes);
  // Placed sizes are in points and include the bleed on both sides: a face 154 mm wide with 3 mm
  // bleed gives a block width of 148 mm.
  const double w = std::max(f.front.placedWidth(), f.back.placedWidth()) / k;
  const double h = std::max(f.front.placedHeight(), f.back.placedHeight()) / k;
  const double bleed = std::max(params.Bleed, 0.0);
  return CaseMeasuresFor(params, w - 2 * bleed, h - 2 * bleed, SetThicknessMM(params, set));
}

PanelRow CaseRowFor(const CoverParams& params, size_t set, const SetPageSizes& sizes,
                    const SheetSettings& s, CoverForm form) {
  const SetFaces f = FacesOf(params, set, sizes);
  const CaseMeasures m = SetCaseMeasures(params, set, sizes);
  // The sheet's bleed comes in points, while the measures it is added to are in millimetres; the
  // sums are scaled back by `k` afterwards.
  const double bleed = s.bleed / k;
  PanelRow row;
  row.caseMeasures = m;
  if (form == CoverForm::Case) {
    row.coverHeight = (m.height() + 2 * bleed) * k;
    CaseRow(row, set, f, m, bleed);
  } else {
    const JacketMeasures j = JacketMeasuresFor(params, m);
    row.coverHeight = (j.height + 2 * bleed) * k;
    JacketRow(row, params, set, sizes, f, j, bleed);
  }
  if (f.spread) {
    row.spread = f.spread;
    row.spreadItem = ItemIndex(set, Slot::Front);
    // The panels stay in the row under the spread, since they still carry its widths; the flag
    // marks them as lying beneath it.
    for (RowPanel& p : row.panels) p.covered = true;
  }
  return row;
}

}  // namespace quarvel
