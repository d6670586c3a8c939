#include "cover/sheet_geometry.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "cover/page_boxes.h"
#include "cover/set_barcodes.h"

namespace quarvel {
namespace {

constexpr double k = kPointsPerMM;

// The bleed cut from a page's spine side: the bleed, but at most the page's
// placed width less 0.1 point.
double InnerBleed(double bleed, double width) {
  if (bleed <= 0 || width <= 0) return 0;
  double u = width - 0.1;
  if (u <= 0) return 0;
  return bleed <= u ? bleed : u;
}

// One page of the set before layout (points).
struct SlotPage {
  bool empty = false;
  double width = 0, height = 0;  // as a viewer shows the page
  int turns = 0;                 // the slot's quarter turns
  double placedWidth() const { return turns % 2 ? height : width; }
  double placedHeight() const { return turns % 2 ? width : height; }
  bool drawable() const { return !empty && width > 0 && height > 0; }
};

SlotPage PageOf(const CoverParams& params, size_t set, Slot slot,
                const std::optional<PageSizeMM>& size) {
  const CoverPageItem& item = SetItem(params, set, slot);
  SlotPage p;
  p.turns = SlotQuarterTurns(params, set, slot);
  p.empty = item.IsEmpty();
  if (p.empty) {
    if (slot != Slot::Spine) {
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

Rect Scaled(const Rect& r, double f) { return Rect{r.x * f, r.y * f, r.w * f, r.h * f}; }
Rect FromBox(const pdf::Box& b) { return Rect{b.x, b.y, b.w, b.h}; }

// A front or back page in its slot: drawn at its natural size with its
// spine-side bleed shifted under the clip; the page crop narrows the clip.
Panel FacePanel(const SheetSettings& s, Slot kind, size_t item, const SlotPage& page, double x,
                double y, double w, double h, double innerBleed) {
  Panel p;
  p.kind = kind;
  p.item = item;
  p.empty = page.empty;
  p.rect = Rect{x, y, w, h};
  p.clip = p.rect;
  if (s.usePageCrop) {
    if (s.cropWidth > 0 && p.clip.w > s.cropWidth) p.clip.w = s.cropWidth;
    if (s.cropHeight > 0 && p.clip.h > s.cropHeight) p.clip.h = s.cropHeight;
  }
  if (page.drawable() && w > 0 && h > 0) {
    p.page = PlacedPageBox{Rect{x - innerBleed, y, page.placedWidth(), page.placedHeight()},
                           page.turns, page.width, page.height};
  }
  return p;
}

// The spine page centred in its slot; a wider page is cut off equally on both sides.
Panel SpinePanel(size_t item, const SlotPage& page, double x, double y, double w, double h) {
  Panel p;
  p.kind = Slot::Spine;
  p.item = item;
  p.empty = page.empty;
  p.rect = Rect{x, y, w, h};
  p.clip = p.rect;
  if (page.drawable() && w > 0 && h > 0) {
    const double tw = page.placedWidth(), th = page.placedHeight();
    p.page = PlacedPageBox{Rect{x + (w - tw) * 0.5, y + (h - th) * 0.5, tw, th}, page.turns,
                           page.width, page.height};
  }
  return p;
}

// The smallest rectangle holding `r` and the segments.
Rect Including(Rect r, const std::vector<LineSegment>& lines) {
  double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  for (const LineSegment& l : lines) {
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
  double gap = p.CropGap > 0 ? p.CropGap : (p.CropMarkGap > 0 ? p.CropMarkGap : 3);
  s.gap = gap * k;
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

SheetGeometry ComputeSheetGeometry(const SheetSettings& s, const PlacedPages& pages) {
  // A cutter needs the sheet and the bottom trim line of the tallest face.
  const double coverHeight = std::max(pages.frontHeight, pages.backHeight);
  SheetGeometry g;
  g.coverHeight = coverHeight;
  g.innerBleedFront = InnerBleed(s.bleed, pages.frontWidth);
  g.innerBleedBack = InnerBleed(s.bleed, pages.backWidth);
  g.frontSlotWidth = pages.frontWidth - g.innerBleedFront;
  g.backSlotWidth = pages.backWidth - g.innerBleedBack;
  g.coverWidth = pages.spineWidth + g.backSlotWidth + g.frontSlotWidth;
  const double markReach = s.markLen + s.gap;  // room for the marks beyond a trim line
  if (s.useCropMark && s.usePaperSize) {
    g.sheetWidth = s.paperWidth;
    g.sheetHeight = s.paperHeight;
    g.backX = g.sheetWidth - g.coverWidth - s.rightMargin + s.gap - s.markLen;
    g.top = s.topMargin + s.markLen + s.gap;
  } else if (s.useCropMark) {
    g.sheetWidth = g.coverWidth + 2 * markReach - 2 * s.bleed;
    g.sheetHeight = coverHeight + 2 * markReach - 2 * s.bleed;
    g.backX = markReach - s.bleed;
    g.top = markReach - s.bleed;
  } else if (s.usePaperSize) {
    g.sheetWidth = s.paperWidth;
    g.sheetHeight = s.paperHeight;
    g.backX = g.sheetWidth - g.coverWidth - s.rightMargin;
    g.top = s.topMargin;
  } else {
    g.sheetWidth = g.coverWidth;
    g.sheetHeight = coverHeight;
    g.backX = 0;
    g.top = 0;
  }
  g.spineX = g.backX + g.backSlotWidth;
  g.frontX = g.spineX + pages.spineWidth;
  return g;
}

SetPageSizes ReadSetPageSizes(const CoverParams& params, size_t set, PageSizeLookup& sizes) {
  auto size = [&](Slot slot) -> std::optional<PageSizeMM> {
    const CoverPageItem& item = SetItem(params, set, slot);
    if (item.IsEmpty()) return std::nullopt;
    return sizes.SizeOf(item);
  };
  return SetPageSizes{size(Slot::Front), size(Slot::Spine), size(Slot::Back)};
}

SheetLayout LayOutSheet(const CoverParams& params, size_t set, const SetPageSizes& sizes) {
  const SheetSettings s = SheetSettingsFor(params);
  const SlotPage front = PageOf(params, set, Slot::Front, sizes.front);
  const SlotPage spine = PageOf(params, set, Slot::Spine, sizes.spine);
  const SlotPage back = PageOf(params, set, Slot::Back, sizes.back);

  PlacedPages placed;
  placed.frontWidth = front.placedWidth();
  placed.frontHeight = front.placedHeight();
  placed.backWidth = back.placedWidth();
  placed.backHeight = back.placedHeight();
  std::optional<double> spinePageWidth;
  if (!spine.empty) spinePageWidth = spine.placedWidth() / k;
  placed.spineWidth = SpineWidthMM(params, set, spinePageWidth) * k;
  const SheetGeometry g = ComputeSheetGeometry(s, placed);

  // Built in points, as the sheet is written, then given in millimetres.
  SheetLayout l;
  l.set = set;
  l.panels.push_back(FacePanel(s, Slot::Back, ItemIndex(set, Slot::Back), back, g.backX, g.top,
                               g.backSlotWidth, placed.backHeight, 0));
  l.panels.push_back(SpinePanel(ItemIndex(set, Slot::Spine), spine, g.spineX + s.spineOffsetX,
                                g.top + s.spineOffsetY, placed.spineWidth, placed.frontHeight));
  l.panels.push_back(FacePanel(s, Slot::Front, ItemIndex(set, Slot::Front), front, g.frontX,
                               g.top, g.frontSlotWidth, placed.frontHeight, g.innerBleedFront));

  const CropMarkInputs lines{g.frontSlotWidth, placed.spineWidth, g.backSlotWidth, g.coverHeight,
                             g.backX, g.top, s.gap, s.markLen, s.bleed, s.markWidth};
  const TrimLines t = trimLinesFor(lines);
  l.folds = {{t.leftFoldX, t.topTrimY, t.leftFoldX, t.bottomTrimY},
             {t.rightFoldX, t.topTrimY, t.rightFoldX, t.bottomTrimY}};
  if (s.useCropMark) l.marks = cropMarkSegments(lines);
  l.markWidthPt = s.markWidth;
  if (auto boxes = sheetBoxesFor(lines, g.sheetWidth, g.sheetHeight)) {
    l.trimBox = FromBox(boxes->trim);
    l.bleedBox = FromBox(boxes->bleed);
  }
  l.onPaper = s.usePaperSize;
  l.needed = Including(Rect{g.backX, g.top, g.coverWidth, g.coverHeight}, l.marks);

  const double mm = 1 / k;
  l.widthMM = g.sheetWidth * mm;
  l.heightMM = g.sheetHeight * mm;
  for (Panel& p : l.panels) {
    p.rect = Scaled(p.rect, mm);
    p.clip = Scaled(p.clip, mm);
    if (p.page) {
      p.page->box = Scaled(p.page->box, mm);
      p.page->width *= mm;
      p.page->height *= mm;
    }
  }
  for (auto* segments : {&l.folds, &l.marks}) {
    for (LineSegment& m : *segments) m = LineSegment{m.x1 * mm, m.y1 * mm, m.x2 * mm, m.y2 * mm};
  }
  if (l.trimBox) l.trimBox = Scaled(*l.trimBox, mm);
  if (l.bleedBox) l.bleedBox = Scaled(*l.bleedBox, mm);
  l.needed = Scaled(l.needed, mm);
  // The back panel's trim: from the sheet's left trim line to the left fold.
  if (l.trimBox) {
    const Rect& t = *l.trimBox;
    l.barcode = PlaceSetBarcode(params, set, Rect{t.x, t.y, l.folds[0].x1 - t.x, t.h});
  }
  return l;
}

const Panel& PanelOf(const SheetLayout& layout, Slot slot) {
  for (const Panel& p : layout.panels) {
    if (p.kind == slot) return p;
  }
  return layout.panels.at(0);
}

std::optional<PaperOverflow> PaperOverflowOf(const SheetLayout& l) {
  // A paper without a size is the sheet writer's to refuse.
  if (!l.onPaper || !(l.widthMM > 0) || !(l.heightMM > 0)) return std::nullopt;
  const Rect& n = l.needed;
  PaperOverflow o;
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
