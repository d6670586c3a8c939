// JSON kept as text: checking it strictly, finding the members of a
// top-level object without decoding their values, and writing it again in
// the indented form of settings documents. Numbers and string escapes stay as
// they were written, so a value passes through unchanged apart from layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quarvel {

// Ok when `text` is exactly one JSON value (RFC 8259, UTF-8) with nothing but
// JSON white space around it. A leading byte-order mark is refused. The error
// is the parser's reason.
Status CheckJsonText(std::string_view text);

// One member of a top-level object: its decoded name and its value's text.
struct JsonMember {
  std::string name;
  std::string_view value;
};

// The members of the object that the checked text `text` holds, in order
// (a repeated name appears each time). Empty when the value is not an object.
std::vector<JsonMember> TopLevelMembers(std::string_view text);

// `value` (checked JSON) laid out with two spaces per level starting at
// `depth`: one member or element per line, a blank after each colon, {} and
// [] for empty ones. Inside strings "<", ">", "&", U+2028 and U+2029 become
// \u escapes; everything else is copied as written. Stops and gives false as
// soon as `out` would grow past `limit` bytes (indentation grows with the
// depth, so a deep value can grow far beyond its own size).
bool AppendIndentedJson(std::string& out, std::string_view value, int depth,
                        size_t limit = std::string::npos);

// `s` as a JSON string literal with the escapes of AppendIndentedJson.
std::string QuoteJsonString(std::string_view s);

}  // namespace quarvel
