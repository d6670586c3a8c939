/*
 * Judges the text typeset on one set's spine and appends at most one warning about it. The texts
 * are taken from the spine's item, or from the front's when the spine is empty; their clearance is
 * then measured for the panel's width and height. Width is tested before clearance, so a thin
 * spine gets a single finding.
 */
#include "preflight/spine_text_findings.h"

#include <cmath>

#include "core/format.h"
#include "core/paths.h"
#include "cover/cover_set.h"
#include "spine/auto_spine.h"
#include "spine/spine_layout.h"
#include "spine/spine_pdf.h"

namespace quarvel {
namespace {

bool IsTypesetSpineFile(const std::string& path) {
  auto folder = TypesetSpineFolder();
  return folder && DirName(path) == *folder;
}

std::string TwoDecimals(double mm) { return PlainNumber(std::round(mm * 100) / 100); }

}  // namespace

void AddSpineTextFindings(const CoverParams& params, size_t set, const SheetLayout& layout,
                          std::vector<PreflightFinding>& out) {
  const CoverPageItem& spine = SetItem(params, set, Slot::Spine);
  const Panel& panel = PanelOf(layout, Slot::Spine);
  const double width = panel.rect.w;
  // Negated so that a NaN width returns here as well as zero and negative ones.
  if (!(width > 0)) return;
  auto [request, has] = autoSpineRequest(spine, width, panel.rect.h);
  if (spine.IsEmpty() && !has) std::tie(request, has) = autoSpineRequest(SetItem(params, set, Slot::Front), width, panel.rect.h);
  // A spine page from any other folder is passed over even when its item carries texts.
  if (!has || !(spine.IsEmpty() || IsTypesetSpineFile(spine.FilePath))) return;
  // As the cover typesets it (spine/auto_spine.h).
  request.BleedMM = params.Bleed;
  request.MarginMM = 20;
  const auto clearance = spineTextClearanceMM(request);
  if (!clearance) return;
  const int n = static_cast<int>(set + 1);
  // A 3.2 mm spine gets the thin warning whatever its clearance. At exactly 4 mm the clearance
  // decides, and 1.5 mm or more gives no finding.
  if (width < kSpineTextMinWidthMM) {
    out.push_back({n, SlotKey(Slot::Spine), "spineTextThin", "warning",
                   Format("세트 %d 책등: 책등 폭이 %s mm로 %v mm보다 좁은데 글자가 들어갑니다. "
                          "제본 오차로 글자가 앞뒤 표지에 걸칠 수 있습니다.",
                          {n, TwoDecimals(width), kSpineTextMinWidthMM})});
  } else if (*clearance < kSpineTextFoldDistanceMM) {
    out.push_back({n, SlotKey(Slot::Spine), "spineTextFold", "warning",
                   Format("세트 %d 책등: 책등 글자가 접는 선에서 %s mm 떨어져 있습니다. "
                          "%v mm 이상 떨어져야 제본 오차에도 글자가 책등에 남습니다.",
                          {n, TwoDecimals(*clearance), kSpineTextFoldDistanceMM})});
  }
}

}  // namespace quarvel
