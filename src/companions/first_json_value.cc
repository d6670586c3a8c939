/*
 * Parses one JSON value from the front of a text through a stream and turns excessive nesting or a
 * parse failure into a discarded value.
 */
#include "companions/first_json_value.h"

#include <sstream>
#include <string>

#include "net/host_requests.h"

namespace quarvel {

Json FirstJsonValue(std::string_view text) {
  if (!JsonNestingWithin(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
  std::istringstream in{std::string(text)};
  Json value;
  try {
    in >> value;  // reads one value and stops
  } catch (const Json::exception&) {
    return Json(Json::value_t::discarded);
  }
  return value;
}

}  // namespace quarvel
