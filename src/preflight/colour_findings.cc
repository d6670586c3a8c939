/*
 * Turns the colour facts gathered from one placed page into findings that are appended to the
 * caller's list. Pictures are first folded by resource name into a set of RGB ones and a map of
 * heavily inked ones, so a picture placed several times is reported once per kind. The checks then
 * run in a fixed order: spaces used, RGB pictures, small text, thin lines, ink. Entries already in
 * the list are left alone.
 */
#include "preflight/colour_findings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "core/format.h"

namespace quarvel {
namespace {

using preflight::ColourFacts;
using preflight::PageFacts;

// A length in points as the findings show it: `decimals` at most.
std::string Points(double v, int decimals) {
  // With 2 decimals, 0.1234 is scaled to 12.34, rounded to 12 and comes out as 0.12.
  const double scale = std::pow(10.0, decimals);
  return PlainNumber(std::round(v * scale) / scale);
}

// Names of spaces come first, then the spot inks in quotes, as in "DeviceCMYK, 별색 'Gold'". An
// empty result makes the caller drop the whole notice.
std::string SpaceList(const ColourFacts& c) {
  std::string list;
  for (const std::string& name : preflight::SpaceNames(c.spaces)) list += (list.empty() ? "" : ", ") + name;
  for (const std::string& spot : c.spots) list += (list.empty() ? "별색 '" : ", 별색 '") + spot + "'";
  return list;
}

// " RGB 그림: Im1, Im2." (the first few by name), or "".
std::string RGBPictures(const std::set<std::string>& rgb) {
  constexpr size_t kNamed = 5;
  if (rgb.empty()) return "";
  std::string names;
  size_t n = 0;
  for (const std::string& name : rgb) {
    if (n++ == kNamed) break;
    names += (names.empty() ? "" : ", ") + name;
  }
  // With 7 names the first five in sorted order are listed and this says that 2 more exist; with
  // exactly five nothing is added.
  if (rgb.size() > kNamed) names += Format(" 외 %d개", {static_cast<int>(rgb.size() - kNamed)});
  return " RGB 그림: " + names + ".";
}

}  // namespace

void AddColourFindings(int set, Slot slot, const PageFacts& facts, const ColourCheck& check,
                       std::vector<PreflightFinding>& out) {
  const std::string where = FindingPlace(set, slot);
  const std::string key = SlotKey(slot);
  const ColourFacts& c = facts.colour;
  auto add = [&](const char* kind, const char* severity, std::string message) {
    out.push_back(PreflightFinding{set, key, kind, severity, where + ": " + message});
  };
  // Each picture once, by its resource name; its highest sampled ink.
  std::set<std::string> rgb;
  std::map<std::string, double> inky;
  for (const auto& pic : facts.pictures) {
    if (pic.rgb) rgb.insert(pic.name);
    // Compared after rounding because the message shows whole percents: against a limit of 300,
    // 300.4 passes and 300.6 is reported as 301.
    if (std::round(pic.inkPercent) > check.inkLimitPercent) inky[pic.name] = std::max(inky[pic.name], pic.inkPercent);
  }
  if (const std::string list = SpaceList(c); !list.empty()) {
    add("colourSpaces", "notice", "사용한 색 공간: " + list + "." + RGBPictures(rgb));
  }
  if (check.pdfx) {
    for (const std::string& name : rgb) {
      add("rgbPicture", "notice",
          Format("그림(%s)이 RGB입니다. PDF/X-4 파일에서는 인쇄소가 출력 조건에 맞춰 색을 바꾸므로 화면과 "
                 "다르게 인쇄될 수 있습니다.",
                 {name}));
    }
  }
  // Rich black is tested first and the other case hangs on its else, so a page gets at most one
  // smallText finding even when both sizes are under the limit.
  if (c.smallestRichBlackText < kPreflightSmallTextPt) {
    add("smallText", "warning",
        Format("%vpt보다 작은 글자(%spt)가 네 가지 색을 섞은 검정(리치 블랙)입니다. 판이 조금만 어긋나도 "
               "번져 보이니 먹 100%%(K)로 바꾸세요.",
               {kPreflightSmallTextPt, Points(c.smallestRichBlackText, 1)}));
  } else if (c.smallestManyPlateText < kPreflightSmallTextPt) {
    add("smallText", "warning",
        Format("%vpt보다 작은 글자(%spt)가 여러 판에 걸친 색입니다. 판이 어긋나면 번져 보일 수 있습니다.",
               {kPreflightSmallTextPt, Points(c.smallestManyPlateText, 1)}));
  }
  if (c.thinnestLine < kPreflightThinLinePt) {
    add("thinLine", "warning",
        Format("%vpt보다 가는 선이 있습니다 (%spt).", {kPreflightThinLinePt, Points(c.thinnestLine, 2)}));
  }
  if (std::round(c.mostInk) > check.inkLimitPercent) {
    add("inkLimit", "warning",
        Format("잉크 총량이 %.0f%%인 칠이 있습니다 (한도 %v%%).", {c.mostInk, check.inkLimitPercent}));
  }
  // The map is sorted, so these findings come out in name order.
  for (const auto& [name, ink] : inky) {
    add("inkLimit", "warning",
        Format("그림(%s)의 잉크 총량이 %.0f%%에 이릅니다 (한도 %v%%).", {name, ink, check.inkLimitPercent}));
  }
}

}  // namespace quarvel
