// SpineTextRequest: the texts and geometry of one spine to typeset, also the
// argument of the GenerateSpineFromText operation. Lengths are millimetres.
#pragma once

#include <string>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

struct SpineTextRequest {
  std::string Title;         // several lines separated by line feeds
  std::string Subtitle;      // line breaks are ignored
  std::string Date;          // free form
  std::string Organization;  // the first two lines are set
  double WidthMM = 0;        // the strip's width (the book's thickness)
  double HeightMM = 0;
  double BleedMM = 0;   // at top and bottom, added to the margin
  double MarginMM = 0;  // at top and bottom; 0 or less means 20
};

// JSON keys: "title", "subtitle", "date", "organization", "widthMM",
// "heightMM", "bleedMM", "marginMM".
Status DecodeJson(const Json& j, SpineTextRequest& out);
Json EncodeJson(const SpineTextRequest& v);

}  // namespace quarvel
