/*
 * Turns a laid-out sheet into the geometry a template draws. The trim's left edge, the sorted fold
 * positions and the trim's right edge form one list of cuts, and each neighbouring pair of cuts
 * bounds one panel, which then gets an inset safe box and a label with its size. A sheet without
 * boxes, or with a fold count that does not match its panels, is refused before any panel is made.
 */
#include "template/template_guides.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "cover/panel_title.h"
#include "template/panel_names.h"

namespace quarvel {

std::string LabelLength(double mm) { return PlainNumber(std::round(mm * 10) / 10); }

namespace {

// A case's boards are faces too; its turn-ins and joints are told by their width.
std::string LabelOf(CoverForm form, const Panel& panel, const Rect& area) {
  std::string label = std::string(PanelTitle(form, panel.kind, panel.part)) + " " + LabelLength(area.w);
  if (panel.part == PanelPart::Page && IsFacePanel(panel.kind)) label += " × " + LabelLength(area.h);
  return label + " mm";
}

std::optional<Rect> Inset(const Rect& r, double by) {
  // A side of exactly twice the margin leaves nothing inside: at 5 mm a 10 mm spine has no safe
  // area, while a 10.5 mm one keeps a strip 0.5 mm wide.
  if (r.w <= 2 * by || r.h <= 2 * by) return std::nullopt;
  return Rect{r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

}  // namespace

Result<TemplateGuides> GuidesOf(const SheetLayout& l) {
  if (!l.trimBox || !l.bleedBox) {
    return Errorf("세트 %d: 재단 크기가 없어 템플릿을 만들 수 없습니다",
                  {static_cast<long long>(l.set + 1)});
  }
  TemplateGuides g;
  g.trim = *l.trimBox;
  g.bleed = *l.bleedBox;
  g.folds = l.folds;
  // The panels lie side by side, parted by the folds.
  std::vector<double> edges{g.trim.x};
  for (const LineSegment& f : l.folds) edges.push_back(f.x1);
  // Folds may come in any order, so they alone are sorted and the left trim edge stays first. From
  // x = 3, panels of 148, 15.4 and 148 mm give 3, 151, 166.4 and 314.4: four edges for three
  // panels.
  std::sort(edges.begin() + 1, edges.end());
  edges.push_back(g.trim.x + g.trim.w);
  if (edges.size() != l.panels.size() + 1) {
    return Errorf("세트 %d: 접는 선 %d개가 면 %d개를 나누지 않습니다",
                  {static_cast<long long>(l.set + 1), static_cast<long long>(l.folds.size()),
                   static_cast<long long>(l.panels.size())});
  }
  for (size_t i = 0; i < l.panels.size(); ++i) {
    PanelGuide p;
    p.kind = l.panels[i].kind;
    p.area = Rect{edges[i], g.trim.y, std::max(0.0, edges[i + 1] - edges[i]), g.trim.h};
    p.safe = Inset(p.area, kTemplateSafeMarginMM);
    p.label = LabelOf(l.form, l.panels[i], p.area);
    g.panels.push_back(std::move(p));
  }
  return g;
}

}  // namespace quarvel
