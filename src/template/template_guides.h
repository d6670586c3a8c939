// What a template shows over one set's sheet, taken from its SheetLayout so
// that every form of sheet gets its template from the one geometry: the
// trim and bleed boxes, the folds, and for each panel (left to right) its
// area between trim lines and folds, its safe area and its label.
// Millimetres from the sheet's top-left corner, as SheetLayout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "cover/sheet_geometry.h"

namespace quarvel {

// How far inside every trim and fold edge artwork that must not be cut
// (texts, faces) should stay.
constexpr double kTemplateSafeMarginMM = 5;

struct PanelGuide {
  Slot kind = Slot::Front;
  Rect area;                 // between its trim lines and folds
  std::optional<Rect> safe;  // kTemplateSafeMarginMM inside area; none when too small
  std::string label;         // "앞표지 148 × 210 mm", "책등 15.4 mm", "앞날개 90 mm"
};

struct TemplateGuides {
  Rect trim, bleed;
  std::vector<LineSegment> folds;
  std::vector<PanelGuide> panels;
};

// The guides of `layout`. Fails when the sheet has no trim box (nothing to
// draw a template on) or its folds do not part its panels.
Result<TemplateGuides> GuidesOf(const SheetLayout& layout);

// "148", "15.4": a length of a label, to a tenth of a millimetre.
std::string LabelLength(double mm);

}  // namespace quarvel
