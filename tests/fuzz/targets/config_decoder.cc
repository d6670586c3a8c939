// The configuration file comes from disk and may be anything; the record's
// JSON comes from the page. Whatever decodes must survive its own encoding.
#include <cmath>

#include "app/config.h"
#include "fuzz/targets/fuzz_targets.h"

namespace quarvel::fuzz {
namespace {

std::string BinaryFile(std::string_view data) {
  auto first = unmarshalConfig(data);
  if (!first) return first.error().message().empty() ? "binary decoder: error without a message" : "";
  std::string written = marshalConfig(*first);
  auto again = unmarshalConfig(written);
  if (!again) return "binary decoder: its own encoding does not decode: " + again.error().message();
  AppConfig want = *first;
  if (want.ProgramName.empty()) want.ProgramName = "Quarvel#";
  if (!(*again == want)) return "binary decoder: a decoded record changes when written and read again";
  if (marshalConfig(*again) != written) return "binary decoder: encoding is not stable";
  return "";
}

std::string JsonRecord(std::string_view data) {
  Json j = Json::parse(data.begin(), data.end(), nullptr, false);
  if (j.is_discarded()) return "";
  AppConfig c;
  Status st = DecodeJson(j, c);
  if (!st) return st.error().message().empty() ? "JSON decoder: error without a message" : "";
  for (double v : {c.CropMarkWidth, c.CropMarkLen, c.CropMarkGap}) {
    if (!std::isfinite(v)) return "";  // JSON cannot carry it back; nothing to compare
  }
  AppConfig again;
  Status st2 = DecodeJson(EncodeJson(c), again);
  if (!st2) return "JSON decoder: its own encoding does not decode: " + st2.error().message();
  if (!(again == c)) return "JSON decoder: a decoded record changes when encoded and decoded again";
  return "";
}

}  // namespace

std::string ConfigDecoder(std::string_view data) {
  std::string problem = BinaryFile(data);
  if (problem.empty()) problem = JsonRecord(data);
  return problem;
}

}  // namespace quarvel::fuzz
