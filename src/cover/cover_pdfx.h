// PDF/X-4 covers: what a request with `pdfx: "x4"` adds to the cover file.
// The profiles are read before anything is composed (a wrong profile ends
// the call); after composing, the placed pages are checked, and a cover that
// cannot be PDF/X-4 (a font not embedded in a source) is still made, without
// the identification, with a notice saying why.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "cover/cover_params.h"
#include "pdf/icc_profile.h"
#include "pdf/sheet_writer.h"

namespace quarvel {

inline constexpr const char* kPdfx4 = "x4";

// The profiles of a PDF/X cover.
struct PdfxPlan {
  pdf::IccProfile press;  // the output intent's CMYK profile
  pdf::IccProfile rgb;    // tags device RGB of the placed pages
};

// Nothing for a request without PDF/X; the plan of a "x4" request; an error
// for another value or a profile that cannot be used (Korean, naming it).
Result<std::optional<PdfxPlan>> PlanPdfx(const CoverParams& params);

// Makes the composed `sheet` a PDF/X-4 document titled `title` (the cover's
// file name). Gives "" when it did, or the Korean notice of why the cover
// goes without the identification: a font of the placed pages is not
// embedded, or (`restrictedSource`) a source's permissions forbid changes.
std::string ApplyPdfx(pdf::SheetWriter& sheet, const PdfxPlan& plan, const std::string& title,
                      bool restrictedSource);

}  // namespace quarvel
