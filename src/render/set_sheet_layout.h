// Where the parts of one set's cover sheet lie, for the page that lays its
// drop zones over the sheet's picture. Millimetres from the sheet's top-left
// corner:
//   {"sheet": {"widthMM", "heightMM"}, "trimBox": {x,y,w,h} | null,
//    "bleedBox": {x,y,w,h} | null,
//    "panels": [{"kind": "back"|"spine"|"front", "item": index in coverPages,
//                "rect": {x,y,w,h}, "clip": {x,y,w,h},
//                "page": {x,y,w,h,quarterTurns} | null, "empty": bool}],
//    "folds": [{x1,y1,x2,y2}], "marks": [{x1,y1,x2,y2}], "markWidthPt": W}
// This is the one place the sheet pictures take their layout from.
#pragma once

#include <cstddef>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"

namespace quarvel {

// The layout of set `setIndex` of `params` as the cover composes it. Reads
// the set's pages for their sizes; an unreadable page is an error.
Result<Json> SetSheetLayoutJson(const CoverParams& params, size_t setIndex);

}  // namespace quarvel
