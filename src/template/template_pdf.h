// Templates for designers: one page per cover set with that set's exact
// sheet (the one its cover request makes) and no artwork. On each page, in
// the optional content group "안내선" (so that a designer can hide them):
// the bleed, trim and fold lines, a safe line kTemplateSafeMarginMM inside
// every trim and fold edge, each panel's name and size, and the spine rule
// in words; outside the group the crop and fold marks as the cover draws
// them. The pages carry the cover's TrimBox and BleedBox.
#pragma once

#include <string>

#include "core/error.h"
#include "cover/page_sizes.h"
#include "spine/spine_fonts.h"
#include "template/template_request.h"

namespace quarvel {

// The name of the optional content group of the guides.
inline constexpr char kGuideLayerName[] = "안내선";

// Writes the template of `request` to `path`, or when that is empty beside
// the first source (templateOutputFile), with the numbered fallbacks of a
// cover (writeCoverFile); gives the path written. Page sizes come from
// `sizes`; a request without pages is one set of empty pages (sized by the
// template trim). The errors of a cover request (its ranges, whole sets,
// missing sources, a sheet larger than its paper), the fonts' and the
// file's.
Result<std::string> CreateTemplate(const TemplateRequest& request, PageSizeLookup& sizes,
                                   const KoreanFaces& faces, const std::string& path = "");

// The same in the system's Korean UI font, with sizes read from the sources.
Result<std::string> CreateTemplate(const TemplateRequest& request, const std::string& path = "");

}  // namespace quarvel
