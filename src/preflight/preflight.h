// Preflight: what a print shop would say about a cover request before the
// cover is made. Reads the source PDFs with qpdf (boxes, pictures and their
// placement, fonts); renders nothing and writes nothing.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "cover/cover_set.h"

namespace quarvel {

struct PreflightFinding {
  int Set = 0;           // 1-based set number
  std::string Slot;      // "front", "spine", "back", "frontFlap", "backFlap", or "sheet"
  std::string Kind;      // "spineWidth", "spineHeight", "faceSize", "resolution", "font",
                         // "bleed", "paperSize", "barcode", "contentSize", "blankPage",
                         // "colourSpaces", "rgbPicture", "smallText", "thinLine", "inkLimit",
                         // "spreadSize", "flapSize", "caseReach", "spineBoard",
                         // "spineTextFold", "spineTextThin"
  // "error" (the cover cannot be made as asked), "warning" (fix before
  // printing) or "notice"
  std::string Severity;
  std::string Message;   // Korean sentence for the user
};

Json EncodeJson(const PreflightFinding& f);
Json EncodeJson(const std::vector<PreflightFinding>& findings);

// Differences above this are findings (millimetres).
inline constexpr double kPreflightSizeTolerance = 0.5;
// Pictures printed below these effective resolutions are findings.
inline constexpr double kPreflightWarnDpi = 200;
inline constexpr double kPreflightNoticeDpi = 300;

// "세트 2 앞표지": where a finding of a slot begins.
std::string FindingPlace(int set, Slot slot);

// What the request does not say of the job: whether the cover is made as
// PDF/X-4.
struct PreflightOptions {
  bool pdfx = false;
};

// The findings of every complete set, in set order (front, spine, back),
// judged by the set's sheet layout. The request is checked as MakeCover
// checks it; a page that cannot be read gives no finding (making the cover
// reports it). A cover that does not fit its given paper is an error, and so
// is a page whose content unpacks past the decoding bound or that would be
// blank on the cover while its picture shows artwork.
// Colours are judged against the request's ink limit, which must be one
// InkLimitAccepted takes.
Result<std::vector<PreflightFinding>> Preflight(const CoverParams& params, const PreflightOptions& options = {});

}  // namespace quarvel
