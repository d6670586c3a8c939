/*
 * Turns one set's computed layout into JSON without drawing anything. GetSheetLayout validates the
 * request and the set index, reads the page sizes, lays the set out and hands the result to
 * EncodeJson. EncodeJson assembles the object from the small helpers for rectangles, line
 * segments, panels and optional parts. Optional parts that are absent are written as null, so
 * their keys stay present.
 */
#include "cover/sheet_layout_json.h"

#include <cmath>

#include "core/format.h"
#include "cover/request_checks.h"

namespace quarvel {
namespace {

// A millionth of a millimetre is far below what a sheet shows; rounding
// there keeps 216 from reading 215.99999999999997.
double MM(double v) { return std::round(v * 1e6) / 1e6; }

Json RectJson(const Rect& r) {
  return Json{{"x", MM(r.x)}, {"y", MM(r.y)}, {"w", MM(r.w)}, {"h", MM(r.h)}};
}

Json OptionalRect(const std::optional<Rect>& r) { return r ? RectJson(*r) : Json(nullptr); }

// Starting from an explicit array makes a layout without such lines give an empty list instead of
// null.
Json Segments(const std::vector<LineSegment>& lines) {
  Json out = Json::array();
  for (const LineSegment& l : lines) {
    out.push_back(Json{{"x1", MM(l.x1)}, {"y1", MM(l.y1)}, {"x2", MM(l.x2)}, {"y2", MM(l.y2)}});
  }
  return out;
}

const char* PartKey(PanelPart part) {
  switch (part) {
    case PanelPart::TurnIn: return "turnIn";
    case PanelPart::Joint: return "joint";
    // Any part other than the two case parts counts as a plain page.
    default: return "page";
  }
}

Json PanelJson(const Panel& p) {
  Json page = nullptr;
  // A panel without a placed page keeps "page" as null; otherwise the turn count joins the box's
  // own four keys in one object.
  if (p.page) {
    page = RectJson(p.page->box);
    page["quarterTurns"] = p.page->quarterTurns;
  }
  return Json{{"kind", SlotKey(p.kind)}, {"item", p.item},   {"rect", RectJson(p.rect)},
              {"clip", RectJson(p.clip)}, {"page", page},    {"empty", p.empty},
              {"trim", RectJson(p.trim)}, {"covered", p.covered},
              {"part", PartKey(p.part)}};
}

Json CaseJson(const std::optional<CaseMeasures>& c) {
  if (!c) return nullptr;
  return Json{{"blockWidthMM", MM(c->blockWidth)}, {"blockHeightMM", MM(c->blockHeight)},
              {"thicknessMM", MM(c->thickness)},   {"boardWidthMM", MM(c->boardWidth)},
              {"boardHeightMM", MM(c->boardHeight)}, {"spineBoardMM", MM(c->spineBoard)},
              {"jointMM", MM(c->joint)},           {"turnInMM", MM(c->turnIn)}};
}

Json SpreadJson(const std::optional<PlacedSpread>& s) {
  if (!s) return nullptr;
  Json page = nullptr;
  if (s->page) {
    page = RectJson(s->page->box);
    page["quarterTurns"] = s->page->quarterTurns;
  }
  return Json{{"item", s->item}, {"clip", RectJson(s->clip)}, {"page", page}};
}

Json BarcodeJson(const std::optional<PlacedBarcode>& b) {
  if (!b) return nullptr;
  return Json{{"box", RectJson(b->box)}, {"isbn", b->code.isbn}, {"addon", b->code.addon}};
}

}  // namespace

Json EncodeJson(const SheetLayout& l) {
  Json panels = Json::array();
  for (const Panel& p : l.panels) panels.push_back(PanelJson(p));
  return Json{{"sheet", {{"widthMM", MM(l.widthMM)}, {"heightMM", MM(l.heightMM)}}},
              {"form", CoverFormKey(l.form)},
              {"spread", SpreadJson(l.spread)},
              {"trimBox", OptionalRect(l.trimBox)},
              {"bleedBox", OptionalRect(l.bleedBox)},
              {"panels", panels},
              {"folds", Segments(l.folds)},
              {"marks", Segments(l.marks)},
              {"turnInFolds", Segments(l.turnInFolds)},
              {"cornerCuts", Segments(l.cornerCuts)},
              {"case", CaseJson(l.caseMeasures)},
              {"barcode", BarcodeJson(l.barcode)},
              {"markWidthPt", l.markWidthPt}};
}

Result<Json> GetSheetLayout(const CoverParams& params, long long setIndex,
                            PageSizeLookup& sizes) {
  if (Status st = CheckCoverParams(params); !st) return st.error();
  if (Status st = CheckWholeSets(params); !st) return st.error();
  const size_t sets = CompleteSets(params);
  // The negative test comes first because the cast to size_t would turn -1 into a huge number.
  // With 2 sets, indexes 0 and 1 pass and 2 is refused; with no sets every index is refused.
  if (setIndex < 0 || static_cast<size_t>(setIndex) >= sets) {
    return Errorf("세트 번호가 범위를 벗어났습니다: %d (세트 %d개)",
                  {setIndex, static_cast<long long>(sets)});
  }
  const size_t set = static_cast<size_t>(setIndex);
  // The layout is returned without the CheckFitsPaper test that ComposeSheet makes before drawing.
  return EncodeJson(LayOutSheet(params, set, ReadSetPageSizes(params, set, sizes)));
}

}  // namespace quarvel
