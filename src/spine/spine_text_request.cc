/*
 * Maps a spine request to and from JSON under the same eight keys, so a field added to one
 * function has to be added to the other.
 */
#include "spine/spine_text_request.h"

namespace quarvel {

Status DecodeJson(const Json& j, SpineTextRequest& s) {
  // After this reset no value from an earlier use of s can survive the call.
  s = SpineTextRequest{};
  return JsonRecordReader(j, "SpineTextRequest")
      .Field("title", s.Title)
      .Field("subtitle", s.Subtitle)
      .Field("date", s.Date)
      .Field("organization", s.Organization)
      .Field("widthMM", s.WidthMM)
      .Field("heightMM", s.HeightMM)
      .Field("bleedMM", s.BleedMM)
      .Field("marginMM", s.MarginMM)
      .status();
}

Json EncodeJson(const SpineTextRequest& s) {
  return Json{{"title", s.Title},         {"subtitle", s.Subtitle}, {"date", s.Date},
              {"organization", s.Organization}, {"widthMM", s.WidthMM},
              {"heightMM", s.HeightMM},   {"bleedMM", s.BleedMM},   {"marginMM", s.MarginMM}};
}

}  // namespace quarvel
