// What preflight says of a typeset spine's text: too close to a fold for
// the bindery's tolerance, or set on a spine too thin to carry text.
#pragma once

#include <vector>

#include "cover/cover_params.h"
#include "cover/sheet_geometry.h"
#include "preflight/preflight.h"

namespace quarvel {

// Typeset text closer than this to a fold may wrap onto the covers.
inline constexpr double kSpineTextFoldDistanceMM = 1.5;
// A spine narrower than this should carry no text.
inline constexpr double kSpineTextMinWidthMM = 4;

// Appends the findings of set `set`'s spine when it is typeset: its item is
// empty and it or the front carries spine texts (the cover typesets it), or
// its page is a typeset spine of this run carrying its texts.
void AddSpineTextFindings(const CoverParams& params, size_t set, const SheetLayout& layout,
                          std::vector<PreflightFinding>& out);

}  // namespace quarvel
