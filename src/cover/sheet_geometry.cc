/*
 * Computes where everything on a cover sheet goes, working in points and converting to millimetres
 * at the end. LayOutSheet turns the request into settings, builds the panel row, lets FrameRow
 * position it and walks it from left to right, each slot starting where the last one ended. The
 * trim lines follow from the collected slot widths, and the folds, marks, boxes and panel trims
 * follow from the trim lines. PaperOverflowOf and CheckFitsPaper then judge the finished layout.
 */
#include "cover/sheet_geometry.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "cover/page_boxes.h"
#include "cover/set_barcodes.h"

namespace quarvel {
namespace {

constexpr double k = kPointsPerMM;

Rect Scaled(const Rect& r, double f) { return Rect{r.x * f, r.y * f, r.w * f, r.h * f}; }
Rect FromBox(const pdf::Box& b) { return Rect{b.x, b.y, b.w, b.h}; }

// A panel of the row in its slot at x: its page drawn at its natural size,
// shifted left by its cut bleed (or centred, the spine) under the clip; the
// page crop narrows a face's clip.
Panel PlacePanel(const SheetSettings& s, const RowPanel& r, double x, double y) {
  Panel p;
  p.kind = r.kind;
  p.part = r.part;
  p.item = r.item;
  // A covered slot is not marked empty, since an empty slot is filled white and this one lies
  // under the spread page.
  p.empty = r.page.empty && !r.covered;
  p.covered = r.covered;
  p.rect = Rect{x, y, r.width, r.height};
  // The clip may reach past the slot on either side, so that a case's board page also shows on the
  // turn-in and joint beside it.
  p.clip = Rect{x - r.clipBefore, y, r.width + r.clipBefore + r.clipAfter, r.height};
  const bool face = r.kind == Slot::Front || r.kind == Slot::Back;
  // The page crop trims a face of its own size; a board's page is the case's.
  if (face && s.usePageCrop && r.clipBefore == 0 && r.clipAfter == 0) {
    // x and y stay put, so the crop takes from the right and bottom. A crop size of 0, or one
    // larger than the clip, leaves that side alone.
    if (s.cropWidth > 0 && p.clip.w > s.cropWidth) p.clip.w = s.cropWidth;
    if (s.cropHeight > 0 && p.clip.h > s.cropHeight) p.clip.h = s.cropHeight;
  }
  // Without a drawable page the panel keeps its slot and clip but has no `page`. The negated
  // comparisons also catch NaN.
  if (r.covered || !r.page.drawable() || !(r.width > 0) || !(r.height > 0)) return p;
  const double tw = r.page.placedWidth(), th = r.page.placedHeight();
  // A centred page wider than its slot overhangs equally: 60 points in a 40 point slot starts 10
  // points left of it, before centreShift, and the clip cuts both sides.
  const Rect at = r.centred ? Rect{x + (r.width - tw) * 0.5 + r.centreShift,
                                   y + (r.height - th) * 0.5, tw, th}
                            : Rect{x - r.pageShift, y, tw, th};
  p.page = PlacedPageBox{at, r.page.turns, r.page.width, r.page.height};
  return p;
}

// A full-spread page centred on the bleed box.
PlacedSpread PlaceSpread(const SlotPage& page, size_t item, const Rect& bleedBox) {
  PlacedSpread sp;
  sp.item = item;
  sp.clip = bleedBox;
  if (page.drawable()) {
    const double tw = page.placedWidth(), th = page.placedHeight();
    sp.page = PlacedPageBox{Rect{bleedBox.x + (bleedBox.w - tw) * 0.5,
                                 bleedBox.y + (bleedBox.h - th) * 0.5, tw, th},
                            page.turns, page.width, page.height};
  }
  return sp;
}

void ScaleBox(PlacedPageBox& b, double f) {
  b.box = Scaled(b.box, f);
  b.width *= f;
  b.height *= f;
}

// The smallest rectangle holding `r` and the segments.
Rect Including(Rect r, const std::vector<LineSegment>& lines) {
  double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  for (const LineSegment& l : lines) {
    // Both ends are tested because a segment may run in either direction.
    x0 = std::min({x0, l.x1, l.x2});
    x1 = std::max({x1, l.x1, l.x2});
    y0 = std::min({y0, l.y1, l.y2});
    y1 = std::max({y1, l.y1, l.y2});
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SheetSettings SheetSettingsFor(const CoverParams& p) {
  SheetSettings s;
  s.bleed = p.Bleed * k;
  s.markLen = (p.CropMarkLen > 0 ? p.CropMarkLen : 3) * k;
  // CropGap wins over CropMarkGap, and 3 mm is used when neither is positive: 0 and 5 give 5 mm.
  double gap = p.CropGap > 0 ? p.CropGap : (p.CropMarkGap > 0 ? p.CropMarkGap : 3);
  s.gap = gap * k;
  // Already in points, so it is not multiplied by k as the lengths are.
  s.markWidth = p.CropMarkWidth > 0 ? p.CropMarkWidth : 0.5;
  s.spineOffsetX = p.SpineOffsetX * k;
  s.spineOffsetY = p.SpineOffsetY * k;
  s.cropWidth = p.CropWidth * k;
  s.cropHeight = p.CropHeight * k;
  s.topMargin = p.TopMargin * k;
  s.rightMargin = p.RightMargin * k;
  s.paperWidth = p.PaperWidth * k;
  s.paperHeight = p.PaperHeight * k;
  // An upload sheet is the cover and its bleed, nothing more.
  s.useCropMark = p.UseCropMark && !p.UploadMode;
  s.usePaperSize = p.UsePaperSize && !p.UploadMode;
  s.usePageCrop = p.UsePageCrop;
  return s;
}

SheetFrame FrameRow(const SheetSettings& s, double rowWidth, double coverHeight) {
  // A cutter needs the sheet and the bottom trim line of the tallest face.
  SheetFrame g;
  const double markReach = s.markLen + s.gap;  // room for the marks beyond a trim line
  if (s.useCropMark && s.usePaperSize) {
    g.sheetWidth = s.paperWidth;
    g.sheetHeight = s.paperHeight;
    g.left = g.sheetWidth - rowWidth - s.rightMargin + s.gap - s.markLen;
    g.top = s.topMargin + s.markLen + s.gap;
  } else if (s.useCropMark) {
    // The row includes the bleed, so its edge lies one bleed outside the trim line and the marks
    // need only the rest of their reach. With length, gap and bleed of 3 mm each, the sheet gains
    // 6 - 3 = 3 mm on every side.
    g.sheetWidth = rowWidth + 2 * markReach - 2 * s.bleed;
    g.sheetHeight = coverHeight + 2 * markReach - 2 * s.bleed;
    g.left = markReach - s.bleed;
    g.top = markReach - s.bleed;
  } else if (s.usePaperSize) {
    g.sheetWidth = s.paperWidth;
    g.sheetHeight = s.paperHeight;
    // A row too wide for the paper gives a negative left edge. It is kept as it is, for
    // PaperOverflowOf to measure.
    g.left = g.sheetWidth - rowWidth - s.rightMargin;
    g.top = s.topMargin;
  } else {
    g.sheetWidth = rowWidth;
    g.sheetHeight = coverHeight;
    g.left = 0;
    g.top = 0;
  }
  return g;
}

SetPageSizes ReadSetPageSizes(const CoverParams& params, size_t set, PageSizeLookup& sizes) {
  auto size = [&](Slot slot) -> std::optional<PageSizeMM> {
    const CoverPageItem& item = SetItem(params, set, slot);
    if (item.IsEmpty()) return std::nullopt;
    return sizes.SizeOf(item);
  };
  SetPageSizes out{size(Slot::Front), size(Slot::Spine), size(Slot::Back), {}, {}};
  // For a form without flaps the flap sizes stay unset and their items are not looked up.
  if (HasFlaps(CoverFormOf(params))) {
    out.frontFlap = size(Slot::FrontFlap);
    out.backFlap = size(Slot::BackFlap);
  }
  return out;
}

SheetLayout LayOutSheet(const CoverParams& params, size_t set, const SetPageSizes& sizes) {
  const SheetSettings s = SheetSettingsFor(params);
  const PanelRow row = PanelRowFor(params, set, sizes, s);
  const double rowWidth = row.width();
  const SheetFrame g = FrameRow(s, rowWidth, row.coverHeight);

  // Built in points, as the sheet is written, then given in millimetres.
  SheetLayout l;
  l.set = set;
  l.form = CoverFormOf(params);
  CropMarkInputs lines{g.left, {}, g.top, row.coverHeight, s.gap, s.markLen, s.bleed, s.markWidth};
  lines.headFolds = row.headFolds;
  l.caseMeasures = row.caseMeasures;
  double x = g.left;
  for (const RowPanel& r : row.panels) {
    const bool spine = r.kind == Slot::Spine;
    // The spine offset moves the artwork's slot, clip and page, but neither its trim nor `x`. The
    // folds and the next panel therefore stay where they are.
    Panel p = PlacePanel(s, r, spine ? x + s.spineOffsetX : x, spine ? g.top + s.spineOffsetY : g.top);
    p.trim = Rect{x, g.top, r.width, row.coverHeight};
    l.panels.push_back(p);
    lines.widths.push_back(r.width);
    x += r.width;
  }

  // Needs the widths gathered in the loop above, so it cannot move before it.
  const TrimLines t = trimLinesFor(lines);
  for (double fold : t.folds) l.folds.push_back({fold, t.topTrimY, fold, t.bottomTrimY});
  // Each distance gives two folds, one measured down from the top trim line and one up from the
  // bottom.
  for (double d : row.headFolds) {
    for (double y : {t.topTrimY + d, t.bottomTrimY - d}) {
      l.turnInFolds.push_back({t.leftTrimX, y, t.rightTrimX, y});
    }
  }
  if (l.form == CoverForm::Case && row.caseMeasures) {
    l.cornerCuts = CornerCuts(t.leftTrimX, t.topTrimY, t.rightTrimX, t.bottomTrimY,
                              row.caseMeasures->turnIn * k, row.caseMeasures->board * k);
  }
  // Each panel's trim: its slot between the outer trim lines, at trim height.
  for (Panel& p : l.panels) {
    // The outer slots include bleed, which is cut off here: a back slot from 0 to 156 with its
    // trim line at 3 gets a trim from 3 to 156. A slot wholly outside the trim gets width 0.
    const double x0 = std::max(p.trim.x, t.leftTrimX);
    const double x1 = std::min(p.trim.x + p.trim.w, t.rightTrimX);
    p.trim = Rect{x0, t.topTrimY, std::max(0.0, x1 - x0), t.bottomTrimY - t.topTrimY};
  }
  // Corner cuts join the drawn marks only when marks are wanted, and then count towards `needed`;
  // `cornerCuts` keeps them either way.
  if (s.useCropMark) {
    l.marks = cropMarkSegments(lines);
    l.marks.insert(l.marks.end(), l.cornerCuts.begin(), l.cornerCuts.end());
  }
  l.markWidthPt = s.markWidth;
  if (auto boxes = sheetBoxesFor(lines, g.sheetWidth, g.sheetHeight)) {
    l.trimBox = FromBox(boxes->trim);
    l.bleedBox = FromBox(boxes->bleed);
  }
  if (row.spread) {
    // The spread's box is built from the trim lines and not taken from `bleedBox`, which is
    // clipped to the sheet, so the page stays centred on the cover.
    const double b = std::max(s.bleed, 0.0);
    const Rect bleed{t.leftTrimX - b, t.topTrimY - b, t.rightTrimX - t.leftTrimX + 2 * b,
                     t.bottomTrimY - t.topTrimY + 2 * b};
    l.spread = PlaceSpread(*row.spread, row.spreadItem, bleed);
  }
  l.onPaper = s.usePaperSize;
  l.needed = Including(Rect{g.left, g.top, rowWidth, row.coverHeight}, l.marks);

  // Everything set so far is in points and must be converted exactly once, so a new length added
  // above needs a line below. The exceptions are markWidthPt, which stays in points, and
  // caseMeasures, which is in millimetres already.
  const double mm = 1 / k;
  l.widthMM = g.sheetWidth * mm;
  l.heightMM = g.sheetHeight * mm;
  for (Panel& p : l.panels) {
    p.rect = Scaled(p.rect, mm);
    p.clip = Scaled(p.clip, mm);
    p.trim = Scaled(p.trim, mm);
    if (p.page) ScaleBox(*p.page, mm);
  }
  if (l.spread) {
    l.spread->clip = Scaled(l.spread->clip, mm);
    if (l.spread->page) ScaleBox(*l.spread->page, mm);
  }
  for (auto* segments : {&l.folds, &l.turnInFolds, &l.marks, &l.cornerCuts}) {
    for (LineSegment& m : *segments) m = LineSegment{m.x1 * mm, m.y1 * mm, m.x2 * mm, m.y2 * mm};
  }
  if (l.trimBox) l.trimBox = Scaled(*l.trimBox, mm);
  if (l.bleedBox) l.bleedBox = Scaled(*l.bleedBox, mm);
  l.needed = Scaled(l.needed, mm);
  // Comes after the conversion because PlaceSetBarcode adds millimetres to the back panel's trim.
  // A sheet without a trim box gets no barcode.
  if (l.trimBox) l.barcode = PlaceSetBarcode(params, set, PanelOf(l, Slot::Back).trim);
  return l;
}

const Panel* FindPanel(const SheetLayout& layout, Slot slot) {
  for (const Panel& p : layout.panels) {
    // A case has several panels of one kind, so the part has to match as well.
    if (p.kind == slot && p.part == PanelPart::Page) return &p;
  }
  return nullptr;
}

const Panel& PanelOf(const SheetLayout& layout, Slot slot) {
  const Panel* p = FindPanel(layout, slot);
  // Throws std::out_of_range if the layout has no panels at all.
  return p ? *p : layout.panels.at(0);
}

std::optional<PaperOverflow> PaperOverflowOf(const SheetLayout& l) {
  // A paper without a size is the sheet writer's to refuse.
  if (!l.onPaper || !(l.widthMM > 0) || !(l.heightMM > 0)) return std::nullopt;
  const Rect& n = l.needed;
  PaperOverflow o;
  // Left and right excess are added up: on 400 mm paper, a needed area from -5 to 405 is 5 + 5 =
  // 10 mm over.
  o.widthMM = std::max(0.0, -n.x) + std::max(0.0, n.x + n.w - l.widthMM);
  o.heightMM = std::max(0.0, -n.y) + std::max(0.0, n.y + n.h - l.heightMM);
  // Less than a twentieth of a millimetre is the arithmetic's, not the cover's.
  constexpr double kSlack = 0.05;
  if (o.widthMM <= kSlack && o.heightMM <= kSlack) return std::nullopt;
  return o;
}

Status CheckFitsPaper(const SheetLayout& l) {
  auto over = PaperOverflowOf(l);
  if (!over) return Status::Ok();
  std::string by;
  // Uses the same 0.05 as kSlack in PaperOverflowOf. An overflow is returned only when a side
  // exceeds it, so `by` names at least one direction.
  if (over->widthMM > 0.05) by = "가로 " + OneDecimal(over->widthMM) + "mm";
  if (over->heightMM > 0.05) {
    by += (by.empty() ? "" : ", ") + std::string("세로 ") + OneDecimal(over->heightMM) + "mm";
  }
  const char* what = l.marks.empty() ? "표지가" : "재단 표시를 포함한 표지가";
  return Errorf("세트 %d: %s 용지(%s × %smm)보다 %s 큽니다",
                {static_cast<long long>(l.set + 1), what, OneDecimal(l.widthMM),
                 OneDecimal(l.heightMM), by});
}

}  // namespace quarvel
