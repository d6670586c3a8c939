#include "preflight/form_findings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/format.h"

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
  const double worst = std::max(std::fabs(dw), std::fabs(dh));
  if (worst <= kSameMM) return;
  const char* severity = worst > kFormPageErrorMM          ? "error"
                         : worst > kPreflightSizeTolerance ? "warning"
                                                           : "notice";
  // Signed: + the page is larger, - smaller.
  auto signedMM = [](double d) { return (d > 0 ? "+" : "-") + OneDecimal(std::fabs(d)) + "mm"; };
  std::string by;
  if (std::fabs(dw) > kSameMM) by = "가로 " + signedMM(dw);
  if (std::fabs(dh) > kSameMM) by += (by.empty() ? "" : ", ") + std::string("세로 ") + signedMM(dh);
  std::string message =
      Format("세트 %d 펼침면: 그림의 크기(%s)가 재단 크기에 도련을 더한 크기(%s)와 다릅니다 (%s).",
             {set, Size(page->width, page->height), Size(wantW, wantH), by});
  if (worst > kFormPageErrorMM) message += " 표지에는 도련 밖이 잘려 들어갑니다.";
  out.push_back(PreflightFinding{set, "front", "spreadSize", severity, std::move(message)});
}

void AddFlapFindings(const SheetLayout& l, Slot slot, std::optional<PlacedSizeMM> page,
                     double bleed, std::vector<PreflightFinding>& out) {
  const Panel* panel = FindPanel(l, slot);
  if (!panel || !page) return;
  const int set = static_cast<int>(l.set + 1);
  const double flap = panel->trim.w;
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
