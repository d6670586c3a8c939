/*
 * Turns a cover request into a PDF with one sheet for each group of three pages. The request's
 * lengths are converted to points, each group's pages are imported, their sizes as turned give the
 * slot positions, and the artwork is drawn clipped to those slots before the crop marks and page
 * boxes. The cover file is written only after all sheets have been composed, so an error in a
 * group ends the call without one.
 */
#include "cover/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/format.h"
#include "core/log.h"
#include "cover/crop_marks.h"
#include "cover/output_files.h"
#include "cover/page_boxes.h"
#include "pdf/fd_sink.h"
#include "pdf/isolated_import.h"

namespace quarvel {
namespace {

// One page of a set as the layout sees it.
struct SetPage {
  std::optional<pdf::PageTemplate> tpl;
  double width = 0, height = 0;  // points, as a viewer shows the page
};

// The largest page side accepted from a source, as for request sizes.
constexpr double kMaxPageSide = 5000 * kPointsPerMM;

enum class Slot { Front, Spine, Back };

const char* SlotName(Slot slot) {
  switch (slot) {
    case Slot::Front:
      return "앞표지";
    case Slot::Spine:
      return "책등";
    default:
      return "뒤표지";
  }
}

// A side the sheet can be built from: 0 < side <= kMaxPageSide. A spine
// page may have no size at all (it is then left out).
bool UsableSide(double side, bool zeroAllowed) {
  if (!std::isfinite(side) || side < 0 || side > kMaxPageSide) return false;
  return side > 0 || zeroAllowed;
}

Result<SetPage> LoadPage(pdf::PageImporter& importer, const CoverPageItem& item, Slot slot,
                         size_t set) {
  SetPage p;
  // A slot without a source still takes up room: a front or back with no size given counts as 210
  // x 297 mm, about 595 x 842 points. An empty spine keeps size 0, as its width comes from the
  // thickness and its height from the front.
  if (item.IsEmpty()) {
    if (slot != Slot::Spine) {
      p.width = (item.WidthMM > 0 ? item.WidthMM : 210) * kPointsPerMM;
      p.height = (item.HeightMM > 0 ? item.HeightMM : 297) * kPointsPerMM;
    }
    return p;
  }
  const int pageNo = item.SourcePageNo();
  p.tpl = importPageIsolated(importer, item.FilePath, pageNo);
  p.width = p.tpl->width;
  p.height = p.tpl->height;
  // A page without a usable size would leave an empty sheet (or one of
  // absurd size) that looks like a success.
  const bool spine = slot == Slot::Spine;
  if (!UsableSide(p.width, spine) || !UsableSide(p.height, spine)) {
    return Errorf("세트 %d %s: %s %d쪽의 크기를 읽을 수 없습니다",
                  {static_cast<long long>(set + 1), SlotName(slot), item.FilePath, pageNo});
  }
  return p;
}

long long SlotRotation(const CoverPageItem& item, int setWide) {
  double r = std::trunc(item.Rotate);
  // The cast below is defined only for values that fit a long long, so non-finite and huge values
  // count as 0.
  if (!std::isfinite(r) || std::fabs(r) > 1e15) r = 0;
  long long v = static_cast<long long>(r);
  // 0 means the item has no turn of its own, so the request-wide value applies. An item can still
  // cancel a request-wide 90 with 360, which is not 0 here but becomes 0 in QuarterTurns.
  return v != 0 ? v : setWide;
}

// The bleed cut from a page's spine side: the bleed, but at most the page's
// placed width less 0.1 point.
double InnerBleed(double bleed, double width) {
  if (bleed <= 0 || width <= 0) return 0;
  // The 0.1 point left over keeps the slot from vanishing: a page 5 points wide with a bleed of 8
  // loses 4.9. A page of 0.1 point or less loses nothing.
  double u = width - 0.1;
  if (u <= 0) return 0;
  return bleed <= u ? bleed : u;
}

}  // namespace

int QuarterTurns(long long rotation) {
  // The remainder keeps the sign of the rotation, so negative turns are lifted into 0..359 first:
  // -90 becomes 270 and gives 3, 450 becomes 90 and gives 1. Codes are tested after this
  // reduction, and 45 matches neither form and gives 0.
  long long r = rotation % 360;
  if (r < 0) r += 360;
  if (r >= 0 && r <= 3) return static_cast<int>(r);
  if (r % 90 == 0) return static_cast<int>(r / 90);
  return 0;
}

SheetSettings SheetSettingsFor(const CoverParams& p) {
  const double k = kPointsPerMM;
  SheetSettings s;
  s.bleed = p.Bleed * k;
  s.markLen = (p.CropMarkLen > 0 ? p.CropMarkLen : 3) * k;
  // CropGap wins over CropMarkGap, and 3 mm applies when neither is positive: 0 and 5 give 5 mm,
  // about 14.2 points.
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
  // Worked example in points: pages 600 wide, a spine of 30 and a bleed of 10 give two slots of
  // 590 and a cover 1210 wide. The outer bleed stays in the slots; only the spine sides are cut.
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
    // markReach counts from the trim line, one bleed inside the cover's edge, so the bleed comes
    // off on both sides. With markLen and gap of 8 and the 1210 cover above, the sheet is 1210 +
    // 32 - 20 = 1222 wide. backX is 16 - 10 = 6, which puts the back's outer trim line at 16.
    g.sheetWidth = g.coverWidth + 2 * markReach - 2 * s.bleed;
    g.sheetHeight = coverHeight + 2 * markReach - 2 * s.bleed;
    g.backX = markReach - s.bleed;
    g.top = markReach - s.bleed;
  } else if (s.usePaperSize) {
    g.sheetWidth = s.paperWidth;
    g.sheetHeight = s.paperHeight;
    // The cover is placed from the paper's right edge: paper 1300, cover 1210 and margin 20 give
    // 70.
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

// w and h are the template's size before the turn; x and y are the top-left corner of the area it
// covers afterwards. Each pivot is moved so that the turned page lands on that corner: a 100 x 200
// page with code 1 at 0, 0 turns about 200, 0 and covers 200 x 100. Restoring the state keeps the
// turn from affecting later drawing.
void placeTemplateRotated(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                          long long rotation, double x, double y, double w, double h) {
  switch (QuarterTurns(rotation)) {
    case 1:
      sheet.SaveState();
      sheet.RotateAbout(90, x + h, y);
      sheet.DrawTemplate(tpl, x + h, y, w, h);
      sheet.RestoreState();
      break;
    case 2:
      sheet.SaveState();
      sheet.RotateAbout(180, x + w, y + h);
      sheet.DrawTemplate(tpl, x + w, y + h, w, h);
      sheet.RestoreState();
      break;
    case 3:
      sheet.SaveState();
      sheet.RotateAbout(270, x, y + w);
      sheet.DrawTemplate(tpl, x, y + w, w, h);
      sheet.RestoreState();
      break;
    default:
      sheet.DrawTemplate(tpl, x, y, w, h);
  }
}

void placeCoverTemplateInnerBleedCropped(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                                         long long rotation, bool usePageCrop, double x, double y,
                                         double w, double h, double tplW, double tplH,
                                         double innerBleed, double cropW, double cropH) {
  if (w <= 0 || h <= 0 || tplW <= 0 || tplH <= 0) return;
  if (usePageCrop) {
    // The crop shortens the window at its right and bottom, since x and y stay put. A limit of 0
    // or less leaves that side alone.
    if (cropW > 0 && w > cropW) w = cropW;
    if (cropH > 0 && h > cropH) h = cropH;
  }
  sheet.ClipRect(x, y, w, h);
  // Shifting the artwork left by the inner bleed pushes that strip outside the clip. The back is
  // passed 0: its spine-side bleed falls away at the right, where its slot is narrower than the
  // page.
  placeTemplateRotated(sheet, tpl, rotation, x - innerBleed, y, tplW, tplH);
  sheet.EndClip();
}

void placeSpineTemplateCropped(pdf::SheetWriter& sheet, const pdf::PageTemplate& tpl,
                               long long rotation, double x, double y, double w, double h,
                               double tplW, double tplH) {
  if (w <= 0 || h <= 0 || tplW <= 0 || tplH <= 0) return;
  int q = QuarterTurns(rotation);
  sheet.ClipRect(x, y, w, h);
  bool turned = q == 1 || q == 3;
  double turnedW = turned ? tplH : tplW;
  double turnedH = turned ? tplW : tplH;
  // Centres the turned artwork without scaling it: 40 points in a slot of 30 start 5 to the left
  // and lose 5 on each side, while 20 points leave 5 free on each side.
  placeTemplateRotated(sheet, tpl, rotation, x + (w - turnedW) * 0.5, y + (h - turnedH) * 0.5,
                       tplW, tplH);
  sheet.EndClip();
}

namespace {

// The set's spine width before its spine page is known: its own entry in
// Thicknesses whatever the value, else Thickness.
double SetThickness(const CoverParams& params, size_t set) {
  // An entry of 0 does not fall back to Thickness; ComposeSheet then takes the width from the
  // spine page, if there is one.
  return (set < params.Thicknesses.size() ? params.Thicknesses[set] : params.Thickness) *
         kPointsPerMM;
}

// Lays out and draws set `set` on a new sheet.
Status ComposeSheet(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                    const CoverParams& params, const SheetSettings& s, size_t set) {
  // Items come in threes as front, spine and back, so set 1 uses entries 3, 4 and 5. The caller
  // must make sure they exist.
  const CoverPageItem& frontItem = params.CoverPages[3 * set];
  const CoverPageItem& spineItem = params.CoverPages[3 * set + 1];
  const CoverPageItem& backItem = params.CoverPages[3 * set + 2];

  // All three pages are loaded before AddPage, so a page that fails to load leaves no half-drawn
  // sheet behind.
  auto frontPage = LoadPage(importer, frontItem, Slot::Front, set);
  if (!frontPage) return frontPage.error();
  auto spinePage = LoadPage(importer, spineItem, Slot::Spine, set);
  if (!spinePage) return spinePage.error();
  auto backPage = LoadPage(importer, backItem, Slot::Back, set);
  if (!backPage) return backPage.error();
  const SetPage& front = *frontPage;
  const SetPage& spine = *spinePage;
  const SetPage& back = *backPage;

  const long long frontTurn = SlotRotation(frontItem, params.Rotate1);
  const long long spineTurn = SlotRotation(spineItem, params.Rotate2);
  const long long backTurn = SlotRotation(backItem, params.Rotate3);
  const bool frontSideways = QuarterTurns(frontTurn) % 2 == 1;
  const bool spineSideways = QuarterTurns(spineTurn) % 2 == 1;
  const bool backSideways = QuarterTurns(backTurn) % 2 == 1;

  // Without a thickness the spine is as wide as its page is placed.
  double spineWidth = SetThickness(params, set);
  if (spine.tpl && spineWidth <= 0) spineWidth = spineSideways ? spine.height : spine.width;
  PlacedPages placed;
  placed.frontWidth = frontSideways ? front.height : front.width;
  placed.frontHeight = frontSideways ? front.width : front.height;
  placed.backWidth = backSideways ? back.height : back.width;
  placed.backHeight = backSideways ? back.width : back.height;
  placed.spineWidth = spineWidth;

  const SheetGeometry g = ComputeSheetGeometry(s, placed);
  const double spineX = g.spineX + s.spineOffsetX;
  const double spineY = g.top + s.spineOffsetY;
  sheet.AddPage(g.sheetWidth, g.sheetHeight);
  sheet.SetFillColor(255, 255, 255);
  sheet.SetStrokeColor(255, 255, 255);

  if (!back.tpl) sheet.FillRect(g.backX, g.top, g.backSlotWidth, placed.backHeight);
  if (!spine.tpl) sheet.FillRect(spineX, spineY, spineWidth, placed.frontHeight);
  if (!front.tpl) sheet.FillRect(g.frontX, g.top, g.frontSlotWidth, placed.frontHeight);
  // The drawing order matters when the spine offset makes slots overlap: the spine covers the
  // back, and the front covers the spine.
  if (back.tpl) {
    placeCoverTemplateInnerBleedCropped(sheet, *back.tpl, backTurn, s.usePageCrop, g.backX, g.top,
                                        g.backSlotWidth, placed.backHeight, back.width,
                                        back.height, 0, s.cropWidth, s.cropHeight);
  }
  if (spine.tpl) {
    placeSpineTemplateCropped(sheet, *spine.tpl, spineTurn, spineX, spineY, spineWidth,
                              placed.frontHeight, spine.width, spine.height);
  }
  if (front.tpl) {
    placeCoverTemplateInnerBleedCropped(sheet, *front.tpl, frontTurn, s.usePageCrop, g.frontX,
                                        g.top, g.frontSlotWidth, placed.frontHeight, front.width,
                                        front.height, g.innerBleedFront, s.cropWidth,
                                        s.cropHeight);
  }
  // Filled by position, so the order must match the fields of CropMarkInputs.
  const CropMarkInputs lines{g.frontSlotWidth, spineWidth, g.backSlotWidth, g.coverHeight,
                            g.backX, g.top, s.gap, s.markLen, s.bleed, s.markWidth};
  if (s.useCropMark) drawCropMarks(sheet, lines);
  if (auto boxes = sheetBoxesFor(lines, g.sheetWidth, g.sheetHeight)) {
    sheet.SetPageBoxes(boxes->trim, boxes->bleed);
  }
  return Status::Ok();
}

}  // namespace

Status ComposeCover(pdf::SheetWriter& sheet, pdf::PageImporter& importer,
                    const CoverParams& params) {
  const SheetSettings s = SheetSettingsFor(params);
  for (size_t set = 0; set < params.CoverPages.size() / 3; ++set) {
    if (Status st = ComposeSheet(sheet, importer, params, s, set); !st) return st;
  }
  return Status::Ok();
}

Result<std::string> CreateCover(const CoverParams& params) {
  const size_t count = params.CoverPages.size();
  if (count < 3 || count % 3 != 0) {
    return Errorf("표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: %d",
                  {static_cast<long long>(count)});
  }
  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  if (Status st = ComposeCover(sheet, importer, params); !st) return st.error();

  const std::string target = coverOutputFile(params);
  LogLine(Format("[CreateCover] 출력 경로: %s", {target}));
  // The document goes straight into its file; a failure of the document
  // itself (not of the disk) is told apart from a failed write.
  std::optional<Error> documentFailure;
  auto written = writeCoverFile(target, [&](int fd) -> Status {
    pdf::FdSink sink(fd);
    Status st = sheet.Write(sink);
    // A recorded write failure wins even when Write reports success or another error. Only a
    // failure without such a record counts as one of the document.
    if (st.ok() || sink.writeFailure()) return sink.writeFailure() ? *sink.writeFailure() : st;
    documentFailure = st.error();
    return st;
  });
  if (documentFailure) {
    LogLine(Format("[CreateCover] PDF 생성 오류: %v", {*documentFailure}));
    return Errorf("표지 PDF 생성 실패: %w", {*documentFailure});
  }
  if (!written) {
    LogLine(Format("[CreateCover] 저장 오류: %v", {written.error()}));
    return written.error();
  }
  LogLine(Format("[CreateCover] 생성 완료: %s", {*written}));
  return written;
}

}  // namespace quarvel
