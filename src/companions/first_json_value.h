// The first JSON value of a text, as a peer's decoder that stops after one
// value reads it: what follows the value is ignored.
#pragma once

#include <string_view>

#include "core/json_fields.h"

namespace quarvel {

// Discarded when the text does not begin (after white space) with a whole
// value, or nests deeper than the hosts' JSON depth limit.
Json FirstJsonValue(std::string_view text);

}  // namespace quarvel
