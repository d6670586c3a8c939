// A sheet's layout as JSON (GetSheetLayout): millimetres from the sheet's
// top-left corner.
//   {"sheet": {"widthMM", "heightMM"}, "form": "plain" | "flaps" | "case" | "jacket",
//    "trimBox", "bleedBox": {x, y, w, h} | null,
//    "panels": [{"kind": "backFlap" | "back" | "spine" | "front" | "frontFlap",
//                "item" (in coverPages; in flapPages for a flap), "rect", "clip", "trim",
//                "page": {x, y, w, h, "quarterTurns"} | null, "empty", "covered",
//                "part": "page" | "turnIn" | "joint" (a case's, of the face `kind`)}, ...],
//    "spread": {"item", "clip", "page"} | null,
//    "folds", "turnInFolds", "marks", "cornerCuts": [{x1, y1, x2, y2}, ...], "barcode",
//    "markWidthPt",
//    "case": {"blockWidthMM", "blockHeightMM", "thicknessMM", "boardWidthMM",
//             "boardHeightMM", "spineBoardMM", "jointMM", "turnInMM"} | null}
#pragma once

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "cover/page_sizes.h"
#include "cover/sheet_geometry.h"

namespace quarvel {

Json EncodeJson(const SheetLayout& layout);

// The layout of set `setIndex` (0-based) of the request, the page sizes read
// from the sources. Errors: the request's range checks, not whole sets, a
// set index outside the request.
Result<Json> GetSheetLayout(const CoverParams& params, long long setIndex,
                            PageSizeLookup& sizes);

}  // namespace quarvel
