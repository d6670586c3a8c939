// The cover request arrives from the page (or a script) as JSON. Decoding
// gives a request or an error with a message, every page entry names a page
// (its number, else the label's), and a decoded request reads back the same
// from its own encoding.
#include <cmath>

#include "cover/cover_params.h"
#include "fuzz/targets/fuzz_targets.h"

namespace quarvel::fuzz {
namespace {

bool AllFinite(const CoverParams& c) {
  for (double v : {c.PaperWidth, c.PaperHeight, c.TopMargin, c.RightMargin, c.Bleed, c.Thickness,
                   c.CropWidth, c.CropHeight, c.SpineOffsetX, c.SpineOffsetY, c.CropGap,
                   c.CropMarkWidth, c.CropMarkLen, c.CropMarkGap}) {
    if (!std::isfinite(v)) return false;
  }
  for (double v : c.Thicknesses) {
    if (!std::isfinite(v)) return false;
  }
  for (const CoverPageItem& p : c.CoverPages) {
    for (double v : {p.WidthMM, p.HeightMM, p.Rotate}) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

}  // namespace

std::string CoverRequestDecoder(std::string_view data) {
  Json j = Json::parse(data.begin(), data.end(), nullptr, false);
  if (j.is_discarded()) return "";
  CoverParams c;
  Status st = DecodeJson(j, c);
  if (!st) return st.error().message().empty() ? "error without a message" : "";
  for (const CoverPageItem& p : c.CoverPages) {
    const int page = p.SourcePageNo();
    if (p.PageNo > 0 && page != p.PageNo) return "page entry ignores its page number";
    if (p.PageNo <= 0 && page != parsePageNo(p.PageLabel)) return "page entry ignores its label";
  }
  if (!AllFinite(c)) return "";  // JSON cannot carry it back; nothing to compare
  Json encoded = EncodeJson(c);
  CoverParams again;
  Status st2 = DecodeJson(encoded, again);
  if (!st2) return "its own encoding does not decode: " + st2.error().message();
  if (EncodeJson(again) != encoded) return "a decoded request changes when encoded and decoded again";
  return "";
}

}  // namespace quarvel::fuzz
