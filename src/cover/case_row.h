// The panel rows of the hardcover forms (cover/case_form.h gives their
// measures):
//
//   case:   turn-in | back board | joint | spine board | joint | front board | turn-in,
//           with the head and foot turn-ins above and below; each face page
//           centred on its board and shown over its turn-ins and joint, the
//           spine page centred on the spine board, nothing scaled
//   jacket: back flap | back | spine | front | front flap at the case's
//           widths and board height; faces and spine centred on their panels,
//           flap pages as in the flaps form
#pragma once

#include "cover/cover_form.h"
#include "cover/panel_row.h"

namespace quarvel {

// The case's block of set `set`: its trim from the faces as placed (the
// larger of the two, less the bleed on each side) and the set's thickness.
CaseMeasures SetCaseMeasures(const CoverParams& params, size_t set, const SetPageSizes& sizes);

// The row of `form` (Case or Jacket) in points.
PanelRow CaseRowFor(const CoverParams& params, size_t set, const SetPageSizes& sizes,
                    const SheetSettings& s, CoverForm form);

}  // namespace quarvel
