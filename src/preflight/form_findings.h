// What preflight says of a sheet's form: a full-spread page against the
// trim + bleed the set computes, and flap pages against their flaps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cover/sheet_geometry.h"
#include "preflight/preflight.h"

namespace quarvel {

// A spread or flap page wider or taller than its place by more than this is
// an error: the sheet is still made, but the page is clipped (millimetres).
inline constexpr double kFormPageErrorMM = 3;

// The size of a page as placed (after its turns), millimetres.
struct PlacedSizeMM {
  double width = 0, height = 0;
};

// The spread page of `layout` against its bleed box: under 0.5 mm apart a
// notice, above it a warning, above kFormPageErrorMM an error. `page` is
// none when the page could not be read.
void AddSpreadFindings(const SheetLayout& layout, std::optional<PlacedSizeMM> page,
                       std::vector<PreflightFinding>& out);

// A flap page (`slot` a flap) against its flap plus the bleed on both sides:
// wider by more than kFormPageErrorMM an error, narrower than its slot (the
// flap and its outer bleed) a warning; `bleed` in millimetres.
void AddFlapFindings(const SheetLayout& layout, Slot slot, std::optional<PlacedSizeMM> page,
                     double bleed, std::vector<PreflightFinding>& out);

}  // namespace quarvel

namespace quarvel {

// A case's or jacket's faces against what of them shows (a board with its
// turn-ins, joint and bleed; a jacket's face panel): each side a page does not
// reach is a warning naming the set, the panel and by how much. A spine
// board over kWideSpineBoardMM is a warning too.
void AddCaseFindings(const SheetLayout& layout, std::vector<PreflightFinding>& out);

}  // namespace quarvel
