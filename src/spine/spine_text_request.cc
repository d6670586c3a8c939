#include "spine/spine_text_request.h"

namespace quarvel {

namespace {

// The JSON form: one list of keys and members, walked by decoding and encoding.
constexpr auto kSpineTextRequestFields = [](auto& s, auto&& field) {
  field("title", s.Title);
  field("subtitle", s.Subtitle);
  field("date", s.Date);
  field("organization", s.Organization);
  field("widthMM", s.WidthMM);
  field("heightMM", s.HeightMM);
  field("bleedMM", s.BleedMM);
  field("marginMM", s.MarginMM);
};

}  // namespace

Status DecodeJson(const Json& j, SpineTextRequest& s) {
  return DecodeRecord(j, "SpineTextRequest", s, kSpineTextRequestFields);
}

Json EncodeJson(const SpineTextRequest& s) { return EncodeRecord(s, kSpineTextRequestFields); }

}  // namespace quarvel
