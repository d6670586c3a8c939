#include "cover/sheet_layout.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "core/format.h"
#include "core/log.h"
#include "core/strings.h"
#include "cover/crop_marks.h"
#include "cover/output_files.h"
#include "pdfinput/isolated_import.h"

namespace quarvel {
namespace {

// One page of a set as the layout sees it.
struct SetPage {
  std::optional<pdf::PageTemplate> tpl;
  double width = 0, height = 0;  // points, as a viewer shows the page
};

SetPage LoadPage(pdf::PageImporter& importer, const CoverPageItem& item, bool isSpine) {
  SetPage p;
  if (item.IsEmpty()) {
    if (!isSpine) {
      p.width = (item.WidthMM > 0 ? item.WidthMM : 210) * kPointsPerMM;
      p.height = (item.HeightMM > 0 ? item.HeightMM : 297) * kPointsPerMM;
    }
    return p;
  }
  p.tpl = importPageIsolated(importer, item.FilePath, parsePageNo(item.PageLabel));
  p.width = p.tpl->width;
  p.height = p.tpl->height;
  return p;
}

long long SlotRotation(const CoverPageItem& item, int setWide) {
  double r = std::trunc(item.Rotate);
  if (!std::isfinite(r) || std::fabs(r) > 1e15) r = 0;
  long long v = static_cast<long long>(r);
  return v != 0 ? v : setWide;
}

// The bleed cut from a page's spine side: the bleed, but at most the page's
// placed width less 0.1 point.
double InnerBleed(double bleed, double width) {
  if (bleed <= 0 || width <= 0) return 0;
  double u = width - 0.1;
  if (u <= 0) return 0;
  return bleed <= u ? bleed : u;
}

}  // namespace

int parsePageNo(const std::string& label) {
  std::string s = TrimSpace(label);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long v = 0;
  bool digits = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    digits = true;
    if (v < std::numeric_limits<int>::max()) v = v * 10 + (s[i] - '0');
  }
  if (!digits) return 0;
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  return static_cast<int>(negative ? -v : v);
}

int QuarterTurns(long long rotation) {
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
  double gap = p.CropGap > 0 ? p.CropGap : (p.CropMarkGap > 0 ? p.CropMarkGap : 3);
  s.gap = gap * k;
  s.markWidth = p.CropMarkWidth > 0 ? p.CropMarkWidth : 0.5;
  s.offX = p.SpineOffsetX * k;
  s.offY = p.SpineOffsetY * k;
  s.cropW = p.CropWidth * k;
  s.cropH = p.CropHeight * k;
  s.topMargin = p.TopMargin * k;
  s.rightMargin = p.RightMargin * k;
  s.paperW = p.PaperWidth * k;
  s.paperH = p.PaperHeight * k;
  s.useCropMark = p.UseCropMark;
  s.usePaperSize = p.UsePaperSize;
  s.usePageCrop = p.UsePageCrop;
  return s;
}

SheetGeometry ComputeSheetGeometry(const SheetSettings& s, double R, double S, double P, double Q,
                                   double t) {
  (void)Q;  // the sheet height follows the front's placed height only
  SheetGeometry g;
  g.innerBleedFront = InnerBleed(s.bleed, R);
  g.innerBleedBack = InnerBleed(s.bleed, P);
  g.frontSlotWidth = R - g.innerBleedFront;
  g.backSlotWidth = P - g.innerBleedBack;
  g.coverWidth = t + g.backSlotWidth + g.frontSlotWidth;
  const double reach = s.markLen + s.gap;
  if (s.useCropMark && s.usePaperSize) {
    g.sheetWidth = s.paperW;
    g.sheetHeight = s.paperH;
    g.backX = g.sheetWidth - g.coverWidth - s.rightMargin + s.gap - s.markLen;
    g.top = s.topMargin + s.markLen + s.gap;
  } else if (s.useCropMark) {
    g.sheetWidth = g.backSlotWidth + t + g.frontSlotWidth + 2 * reach - 2 * s.bleed;
    g.sheetHeight = S + 2 * reach - 2 * s.bleed;
    g.backX = reach - s.bleed;
    g.top = reach - s.bleed;
  } else if (s.usePaperSize) {
    g.sheetWidth = s.paperW;
    g.sheetHeight = s.paperH;
    g.backX = g.sheetWidth - g.coverWidth - s.rightMargin;
    g.top = s.topMargin;
  } else {
    g.sheetWidth = g.coverWidth;
    g.sheetHeight = S;
    g.backX = 0;
    g.top = 0;
  }
  g.spineX = g.backX + g.backSlotWidth;
  g.frontX = g.spineX + t;
  return g;
}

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
    if (cropW > 0 && w > cropW) w = cropW;
    if (cropH > 0 && h > cropH) h = cropH;
  }
  sheet.ClipRect(x, y, w, h);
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
  placeTemplateRotated(sheet, tpl, rotation, x + (w - turnedW) * 0.5, y + (h - turnedH) * 0.5,
                       tplW, tplH);
  sheet.EndClip();
}

Result<std::string> CreateCover(const CoverParams& params) {
  const size_t count = params.CoverPages.size();
  if (count < 3 || count % 3 != 0) {
    return Errorf("표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: %d",
                  {static_cast<long long>(count)});
  }
  const SheetSettings s = SheetSettingsFor(params);
  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());

  for (size_t n = 0; n < count / 3; ++n) {
    const CoverPageItem& frontItem = params.CoverPages[3 * n];
    const CoverPageItem& spineItem = params.CoverPages[3 * n + 1];
    const CoverPageItem& backItem = params.CoverPages[3 * n + 2];

    double t = (n < params.Thicknesses.size() ? params.Thicknesses[n] : params.Thickness) *
               kPointsPerMM;
    SetPage front = LoadPage(importer, frontItem, false);
    SetPage spine = LoadPage(importer, spineItem, true);
    if (spine.tpl && t <= 0) t = spine.width;
    SetPage back = LoadPage(importer, backItem, false);

    const long long rf = SlotRotation(frontItem, params.Rotate1);
    const long long rs = SlotRotation(spineItem, params.Rotate2);
    const long long rb = SlotRotation(backItem, params.Rotate3);
    const bool frontTurned = QuarterTurns(rf) % 2 == 1;
    const bool backTurned = QuarterTurns(rb) % 2 == 1;
    const double R = frontTurned ? front.height : front.width;
    const double S = frontTurned ? front.width : front.height;
    const double P = backTurned ? back.height : back.width;
    const double Q = backTurned ? back.width : back.height;

    const SheetGeometry g = ComputeSheetGeometry(s, R, S, P, Q, t);
    sheet.AddPage(g.sheetWidth, g.sheetHeight);
    sheet.SetFillColor(255, 255, 255);
    sheet.SetStrokeColor(255, 255, 255);

    if (!back.tpl) sheet.FillRect(g.backX, g.top, g.backSlotWidth, Q);
    if (!spine.tpl) sheet.FillRect(g.spineX + s.offX, g.top + s.offY, t, S);
    if (!front.tpl) sheet.FillRect(g.frontX, g.top, g.frontSlotWidth, S);
    if (back.tpl) {
      placeCoverTemplateInnerBleedCropped(sheet, *back.tpl, rb, s.usePageCrop, g.backX, g.top,
                                          g.backSlotWidth, Q, back.width, back.height, 0,
                                          s.cropW, s.cropH);
    }
    if (spine.tpl) {
      placeSpineTemplateCropped(sheet, *spine.tpl, rs, g.spineX + s.offX, g.top + s.offY, t, S,
                                spine.width, spine.height);
    }
    if (front.tpl) {
      placeCoverTemplateInnerBleedCropped(sheet, *front.tpl, rf, s.usePageCrop, g.frontX, g.top,
                                          g.frontSlotWidth, S, front.width, front.height,
                                          g.innerBleedFront, s.cropW, s.cropH);
    }
    if (s.useCropMark) {
      drawCropMarks(sheet, CropMarkInputs{g.frontSlotWidth, t, g.backSlotWidth, Q, g.backX,
                                          g.top, s.gap, s.markLen, s.bleed, s.markWidth});
    }
  }

  const std::string target = coverOutputFile(params);
  LogLine(Format("[CreateCover] 출력 경로: %s", {target}));
  // The imported streams make up nearly all of the output.
  auto bytes = sheet.Serialise(importer.sourceBytes() + (1 << 20));
  if (!bytes) {
    LogLine(Format("[CreateCover] PDF 생성 오류: %v", {bytes.error()}));
    return Errorf("표지 PDF 생성 실패: %w", {bytes.error()});
  }
  auto written = writeCoverFileBytes(target, *bytes);
  if (!written) {
    LogLine(Format("[CreateCover] 저장 오류: %v", {written.error()}));
    return written.error();
  }
  LogLine(Format("[CreateCover] 생성 완료: %s", {*written}));
  return written;
}

}  // namespace quarvel
