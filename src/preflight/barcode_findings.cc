/*
 * Checks one placed barcode against its panel and appends up to three independent findings:
 * distance to the edges, size, and background. A layout without a barcode adds nothing.
 */
#include "preflight/barcode_findings.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "cover/set_barcodes.h"

namespace quarvel {
void AddBarcodeFindings(const SheetLayout& layout, std::optional<double> background,
                        std::vector<PreflightFinding>& out) {
  if (!layout.barcode) return;
  const PlacedBarcode& b = *layout.barcode;
  // Sets are indexed from 0 but shown from 1.
  const int set = static_cast<int>(layout.set + 1);
  const Rect& box = b.box;
  const Rect& trim = b.panelTrim;
  // Gaps are signed: a box reaching past an edge gives a negative one, which also warns. With trim
  // x 3, width 148 and a box at 113, width 32, the fold gap is 151 - 145 = 6, just enough.
  const double outer = box.x - trim.x;
  const double fold = trim.x + trim.w - (box.x + box.w);
  const double top = box.y - trim.y;
  const double bottom = trim.y + trim.h - (box.y + box.h);
  const double nearest = std::min({outer, fold, top, bottom});
  if (nearest < kBarcodeSafeDistanceMM) {
    // `nearest` is a copy of one gap, so exact comparison works; a tie names the fold.
    const char* edge = nearest == fold ? "책등 접는 선" : "재단선";
    out.push_back(PreflightFinding{
        set, "back", "barcode", "warning",
        Format("세트 %d 바코드가 %s에서 %smm 떨어져 있습니다. 재단 오차에 잘리지 않도록 "
               "%smm 이상 떨어뜨리세요.",
               {set, std::string(edge), OneDecimal(nearest), OneDecimal(kBarcodeSafeDistanceMM)})});
  }
  if (b.code.scale < kBarcodeGoodScale) {
    out.push_back(PreflightFinding{
        set, "back", "barcode", "warning",
        Format("세트 %d 바코드의 크기 배율(%v)이 %v보다 작아 스캐너가 읽지 못할 수 있습니다.",
               {set, b.code.scale, kBarcodeGoodScale})});
  }
  if (background && *background < kLightBackground) {
    out.push_back(PreflightFinding{
        set, "back", "barcode", "notice",
        Format("세트 %d 바코드 뒤 배경이 밝지 않습니다. 흰 바탕 상자가 덮어 인쇄되며, 상자 둘레가 "
               "눈에 띌 수 있습니다.",
               {set})});
  }
}

}  // namespace quarvel
