/*
 * Compares the sizes of placed pages and boards with what the cover layout calls for and reports
 * misfits in millimetres. The three functions do not depend on each other: one takes a page that
 * spans the whole spread, one a flap, and one the spine board and the front and back pictures of a
 * case or jacket. Each leaves the list unchanged when the layout part or page it needs is absent.
 * Sets are counted from 0 in the layout and from 1 in the findings.
 */
#include "preflight/form_findings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/format.h"
#include "cover/panel_title.h"

namespace quarvel {
namespace {

// A difference this small is the arithmetic's and the file's, not the page's.
constexpr double kSameMM = 0.05;

std::string Size(double w, double h) { return OneDecimal(w) + " × " + OneDecimal(h) + "mm"; }

}  // namespace

void AddSpreadFindings(const SheetLayout& l, std::optional<PlacedSizeMM> page,
                       std::vector<PreflightFinding>& out) {
  if (!l.spread || !page) return;
  const int set = static_cast<int>(l.set + 1);
  const double wantW = l.spread->clip.w, wantH = l.spread->clip.h;
  const double dw = page->width - wantW, dh = page->height - wantH;
  // The worse of the two directions decides the severity, whether the page is too large or too
  // small.
  const double worst = std::max(std::fabs(dw), std::fabs(dh));
  if (worst <= kSameMM) return;
  // The error limit is tested first, so it has to be larger than the tolerance for a warning to be
  // reachable.
  const char* severity = worst > kFormPageErrorMM          ? "error"
                         : worst > kPreflightSizeTolerance ? "warning"
                                                           : "notice";
  // Signed: + the page is larger, - smaller.
  auto signedMM = [](double d) { return (d > 0 ? "+" : "-") + OneDecimal(std::fabs(d)) + "mm"; };
  // Names just the directions that differ: 430 × 303 against 426 × 303 mentions the width, 4
  // larger, and not the height. It cannot end up empty, because worst has passed the same kSameMM.
  std::string by;
  if (std::fabs(dw) > kSameMM) by = "가로 " + signedMM(dw);
  if (std::fabs(dh) > kSameMM) by += (by.empty() ? "" : ", ") + std::string("세로 ") + signedMM(dh);
  std::string message =
      Format("세트 %d 펼침면: 그림의 크기(%s)가 재단 크기에 도련을 더한 크기(%s)와 다릅니다 (%s).",
             {set, Size(page->width, page->height), Size(wantW, wantH), by});
  if (worst > kFormPageErrorMM) message += " 표지에는 도련 밖이 잘려 들어갑니다.";
  // The spread spans several panels, but the finding is filed under a single key, the front's.
  out.push_back(PreflightFinding{set, "front", "spreadSize", severity, std::move(message)});
}

void AddFlapFindings(const SheetLayout& l, Slot slot, std::optional<PlacedSizeMM> page,
                     double bleed, std::vector<PreflightFinding>& out) {
  const Panel* panel = FindPanel(l, slot);
  if (!panel || !page) return;
  const int set = static_cast<int>(l.set + 1);
  const double flap = panel->trim.w;
  // A flap of 100 with a bleed of 3 gives 106. If the panel's rect is 103 wide, with bleed on the
  // outer side alone, pages from 103 to 106 pass: the error starts kFormPageErrorMM above 106 and
  // the warning just below 103. Height is not compared.
  const double designed = flap + 2 * bleed;  // the flap with its bleed on both sides
  const std::string where = Format("세트 %d %s", {set, SlotName(slot)});
  if (page->width > designed + kFormPageErrorMM) {
    out.push_back(PreflightFinding{
        set, SlotKey(slot), "flapSize", "error",
        where + ": 그림의 폭(" + OneDecimal(page->width) + "mm)이 날개 폭에 양쪽 도련을 더한 폭(" +
            OneDecimal(designed) + "mm)보다 " + OneDecimal(page->width - designed) +
            "mm 넓습니다. 표지에는 날개 밖이 잘려 들어갑니다."});
  } else if (page->width < panel->rect.w - kSameMM) {
    out.push_back(PreflightFinding{
        set, SlotKey(slot), "flapSize", "warning",
        where + ": 그림의 폭(" + OneDecimal(page->width) + "mm)이 날개와 바깥 도련(" +
            OneDecimal(panel->rect.w) + "mm)을 채우지 못합니다."});
  }
}

}  // namespace quarvel

namespace quarvel {

void AddCaseFindings(const SheetLayout& l, std::vector<PreflightFinding>& out) {
  if ((l.form != CoverForm::Case && l.form != CoverForm::Jacket) || !l.caseMeasures) return;
  const int set = static_cast<int>(l.set + 1);
  const double spineBoard = l.caseMeasures->spineBoard;
  // The slack keeps a board exactly at the limit from being reported because of rounding.
  if (spineBoard > kWideSpineBoardMM + kSameMM) {
    out.push_back(PreflightFinding{
        set, "spine", "spineBoard", "warning",
        Format("세트 %d 책등판: 폭 %smm가 %smm를 넘습니다. 제본소와 먼저 확인하세요.",
               {set, OneDecimal(spineBoard), OneDecimal(kWideSpineBoardMM)})});
  }
  // A spread page is measured by AddSpreadFindings; the check below is for separate back and front
  // pictures.
  if (l.spread) return;
  const char* want = l.form == CoverForm::Case ? "싸개 접힘과 도련" : "재단선과 도련";
  for (Slot slot : {Slot::Back, Slot::Front}) {
    const Panel* p = FindPanel(l, slot);
    if (!p || !p->page || p->covered) continue;
    const Rect& c = p->clip;
    const Rect& g = p->page->box;
    static const char* kSides[4] = {"위쪽", "오른쪽", "아래쪽", "왼쪽"};
    // Same order as kSides, with y growing downwards. A positive value is the strip of the clip
    // that the picture leaves bare: with a clip from x 0 to 150 and a box from 2 to 151, the left
    // is 2 short and the right is -1, so it is covered.
    const double shortBy[4] = {g.y - c.y, (c.x + c.w) - (g.x + g.w), (c.y + c.h) - (g.y + g.h),
                               g.x - c.x};
    std::string sides;
    for (int i = 0; i < 4; ++i) {
      if (shortBy[i] <= kSameMM) continue;
      sides += (sides.empty() ? "" : ", ") + std::string(kSides[i]) + " " +
               OneDecimal(shortBy[i]) + "mm";
    }
    if (sides.empty()) continue;
    out.push_back(PreflightFinding{
        set, SlotKey(slot), "caseReach", "warning",
        Format("세트 %d %s: 그림이 %s까지 닿지 않습니다 (%s 모자람).",
               {set, PanelTitle(l.form, slot), want, sides})});
  }
}

}  // namespace quarvel
