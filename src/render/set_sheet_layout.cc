/*
 * Works out where each part of one set's cover lies on its sheet and gives it as JSON in
 * millimetres. A set is three consecutive entries of CoverPages, in the order front, spine, back.
 * Their pages are imported into a scratch document just to learn their sizes; the sizes, turned as
 * the cover turns them, go into ComputeSheetGeometry, and its slots, crop-mark lines and boxes
 * become the JSON. The geometry is reckoned in points, and the small JSON helpers convert on the
 * way out.
 */
#include "render/set_sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "cover/crop_marks.h"
#include "cover/page_boxes.h"
#include "cover/sheet_layout.h"
#include "pdf/isolated_import.h"

namespace quarvel {
namespace {

double mm(double points) { return points / kPointsPerMM; }

Json rectJson(double x, double y, double w, double h) {
  return Json{{"x", mm(x)}, {"y", mm(y)}, {"w", mm(w)}, {"h", mm(h)}};
}

Json lineJson(double x1, double y1, double x2, double y2) {
  return Json{{"x1", mm(x1)}, {"y1", mm(y1)}, {"x2", mm(x2)}, {"y2", mm(y2)}};
}

// A page of the set: its size as a viewer shows it (points) and whether it
// is drawn at all.
struct SizedPage {
  bool drawn = false;
  double width = 0, height = 0;
};

// An empty face takes its own size in millimetres, with 210 or 297 for a side that is not
// positive; an empty spine stays 0 x 0. Neither counts as drawn. An exception from the import
// passes through to SetSheetLayoutJson.
SizedPage sizeOf(pdf::PageImporter& importer, const CoverPageItem& item, bool spine) {
  SizedPage p;
  if (item.IsEmpty()) {
    if (!spine) {
      p.width = (item.WidthMM > 0 ? item.WidthMM : 210) * kPointsPerMM;
      p.height = (item.HeightMM > 0 ? item.HeightMM : 297) * kPointsPerMM;
    }
    return p;
  }
  pdf::PageTemplate tpl = importPageIsolated(importer, item.FilePath, item.SourcePageNo());
  p.drawn = tpl.width > 0 && tpl.height > 0;
  p.width = tpl.width;
  p.height = tpl.height;
  return p;
}

// The item's own angle wins once its fraction is cut off: 90.7 gives 90, while 0.5 gives 0 and so
// falls back to the set-wide angle.
long long slotRotation(const CoverPageItem& item, int setWide) {
  double r = std::trunc(item.Rotate);
  // Casting a NaN, an infinity or a value beyond the range of long long is undefined, so such
  // angles become 0 first.
  if (!std::isfinite(r) || std::fabs(r) > 1e15) r = 0;
  long long v = static_cast<long long>(r);
  return v != 0 ? v : setWide;
}

// The page's turned box and turns, or null when it is not drawn.
Json pageJson(const SizedPage& p, int turns, double x, double y) {
  if (!p.drawn) return nullptr;
  // An odd number of quarter turns swaps the sides: a 210 x 297 page turned once fills a 297 x 210
  // box.
  const bool sideways = turns % 2 == 1;
  Json box = rectJson(x, y, sideways ? p.height : p.width, sideways ? p.width : p.height);
  box["quarterTurns"] = turns;
  return box;
}

// Gives twelve lines: each of the four upright trim and fold lines has a mark above and below the
// cover, each of the two level trim lines one at the left and right. With a gap of 3 and a length
// of 5, a mark runs from 3 to 8 points outside the trim.
Json cropMarkLines(const CropMarkInputs& in) {
  const TrimLines t = trimLinesFor(in);
  const double reach = in.gap + in.markLen;
  Json marks = Json::array();
  for (double x : {t.backTrimX, t.leftFoldX, t.rightFoldX, t.frontTrimX}) {
    marks.push_back(lineJson(x, t.topTrimY - reach, x, t.topTrimY - in.gap));
    marks.push_back(lineJson(x, t.bottomTrimY + in.gap, x, t.bottomTrimY + reach));
  }
  for (double y : {t.topTrimY, t.bottomTrimY}) {
    marks.push_back(lineJson(t.backTrimX - reach, y, t.backTrimX - in.gap, y));
    marks.push_back(lineJson(t.frontTrimX + in.gap, y, t.frontTrimX + reach, y));
  }
  return marks;
}

// Needs CoverPages to hold all three entries of the set, which SetSheetLayoutJson checks first.
Json layoutOf(pdf::PageImporter& importer, const CoverParams& params, size_t set) {
  const SheetSettings s = SheetSettingsFor(params);
  const CoverPageItem& frontItem = params.CoverPages[3 * set];
  const CoverPageItem& spineItem = params.CoverPages[3 * set + 1];
  const CoverPageItem& backItem = params.CoverPages[3 * set + 2];
  const SizedPage front = sizeOf(importer, frontItem, false);
  const SizedPage spine = sizeOf(importer, spineItem, true);
  const SizedPage back = sizeOf(importer, backItem, false);
  const int frontTurns = QuarterTurns(slotRotation(frontItem, params.Rotate1));
  const int spineTurns = QuarterTurns(slotRotation(spineItem, params.Rotate2));
  const int backTurns = QuarterTurns(slotRotation(backItem, params.Rotate3));

  double spineWidth =
      (set < params.Thicknesses.size() ? params.Thicknesses[set] : params.Thickness) * kPointsPerMM;
  // Without a positive thickness a drawn spine is as wide as its turned page; an undrawn one keeps
  // the width as given.
  if (spine.drawn && spineWidth <= 0) spineWidth = spineTurns % 2 ? spine.height : spine.width;
  PlacedPages placed;
  placed.frontWidth = frontTurns % 2 ? front.height : front.width;
  placed.frontHeight = frontTurns % 2 ? front.width : front.height;
  placed.backWidth = backTurns % 2 ? back.height : back.width;
  placed.backHeight = backTurns % 2 ? back.width : back.height;
  placed.spineWidth = spineWidth;
  const SheetGeometry g = ComputeSheetGeometry(s, placed);

  // The crop can only narrow a face, from its top-left corner: a 600 wide slot with a crop width
  // of 500 gives 500, and a crop side of 0 sets no limit.
  auto faceClip = [&](double x, double y, double w, double h) {
    if (s.usePageCrop) {
      if (s.cropWidth > 0 && w > s.cropWidth) w = s.cropWidth;
      if (s.cropHeight > 0 && h > s.cropHeight) h = s.cropHeight;
    }
    return rectJson(x, y, w, h);
  };
  const size_t first = 3 * set;
  Json panels = Json::array();
  // Panels run back, spine, front, against the order of the items: for set 1 the indices are 5, 4,
  // 3.
  panels.push_back({{"kind", "back"},
                    {"item", first + 2},
                    {"rect", rectJson(g.backX, g.top, g.backSlotWidth, placed.backHeight)},
                    {"clip", faceClip(g.backX, g.top, g.backSlotWidth, placed.backHeight)},
                    {"page", pageJson(back, backTurns, g.backX, g.top)},
                    {"empty", backItem.IsEmpty()}});
  // The offsets move the spine panel alone; folds, marks and boxes are computed without them.
  const double spineX = g.spineX + s.spineOffsetX;
  const double spineY = g.top + s.spineOffsetY;
  const double turnedW = spineTurns % 2 ? spine.height : spine.width;
  const double turnedH = spineTurns % 2 ? spine.width : spine.height;
  // The page is centred on the panel and may overhang it: a page 30 wide on a spine 20 wide starts
  // 5 to the left of the panel.
  panels.push_back({{"kind", "spine"},
                    {"item", first + 1},
                    {"rect", rectJson(spineX, spineY, spineWidth, placed.frontHeight)},
                    {"clip", rectJson(spineX, spineY, spineWidth, placed.frontHeight)},
                    {"page", pageJson(spine, spineTurns, spineX + (spineWidth - turnedW) * 0.5,
                                      spineY + (placed.frontHeight - turnedH) * 0.5)},
                    {"empty", spineItem.IsEmpty()}});
  // The front page starts innerBleedFront to the left of its slot, so that strip falls outside the
  // clip; the back page starts at its slot's corner.
  panels.push_back({{"kind", "front"},
                    {"item", first},
                    {"rect", rectJson(g.frontX, g.top, g.frontSlotWidth, placed.frontHeight)},
                    {"clip", faceClip(g.frontX, g.top, g.frontSlotWidth, placed.frontHeight)},
                    {"page", pageJson(front, frontTurns, g.frontX - g.innerBleedFront, g.top)},
                    {"empty", frontItem.IsEmpty()}});

  // Folds, marks and boxes all come from these inputs, so they agree with each other. The values
  // are matched to the fields by position.
  const CropMarkInputs lines{g.frontSlotWidth, spineWidth, g.backSlotWidth, g.coverHeight,
                            g.backX, g.top, s.gap, s.markLen, s.bleed, s.markWidth};
  const TrimLines trim = trimLinesFor(lines);
  Json layout{{"sheet", {{"widthMM", mm(g.sheetWidth)}, {"heightMM", mm(g.sheetHeight)}}},
              {"trimBox", nullptr},
              {"bleedBox", nullptr},
              {"panels", std::move(panels)},
              {"folds", Json::array({lineJson(trim.leftFoldX, trim.topTrimY, trim.leftFoldX,
                                              trim.bottomTrimY),
                                     lineJson(trim.rightFoldX, trim.topTrimY, trim.rightFoldX,
                                              trim.bottomTrimY)})},
              {"marks", s.useCropMark ? cropMarkLines(lines) : Json::array()},
              {"markWidthPt", s.markWidth}};
  // Both boxes stay null when sheetBoxesFor gives none.
  if (auto boxes = sheetBoxesFor(lines, g.sheetWidth, g.sheetHeight)) {
    layout["trimBox"] = rectJson(boxes->trim.x, boxes->trim.y, boxes->trim.w, boxes->trim.h);
    layout["bleedBox"] = rectJson(boxes->bleed.x, boxes->bleed.y, boxes->bleed.w, boxes->bleed.h);
  }
  return layout;
}

}  // namespace

Result<Json> SetSheetLayoutJson(const CoverParams& params, size_t setIndex) {
  if (params.CoverPages.size() < 3 * (setIndex + 1)) {
    return Errorf("세트 %d가 없습니다", {static_cast<long long>(setIndex + 1)});
  }
  try {
    pdf::SheetWriter scratch;
    // The importer works on the scratch document, so it is declared second and destroyed first.
    pdf::PageImporter importer(scratch.document());
    return layoutOf(importer, params, setIndex);
  } catch (const std::exception& e) {
    return Errorf("세트 %d의 배치를 계산할 수 없습니다: %s",
                  {static_cast<long long>(setIndex + 1), std::string(e.what())});
  }
}

}  // namespace quarvel
