/*
 * Checks JSON with the SAX parser of nlohmann/json, building no document, and then works on the
 * text itself. Small scanners find where a string or value ends, which lets TopLevelMembers hand
 * out values as slices and AppendIndentedJson change only layout and a few characters inside
 * strings. These two do no checking of their own and need text that CheckJsonText has accepted.
 */
#include "services/json_text.h"

#include <nlohmann/json.hpp>

#include "core/encoding.h"

namespace quarvel {
namespace {

using Json = nlohmann::json;

// Accepts every event; keeps the parser's reason of the first syntax error.
class SyntaxOnly : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    reason = ex.what();
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (reason.rfind("[json.exception.", 0) == 0) {
      size_t end = reason.find("] ");
      if (end != std::string::npos) reason.erase(0, end + 2);
    }
    // sax_parse passes this result on, so false is what makes the check fail.
    return false;
  }

  std::string reason;
};

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t SkipSpace(std::string_view s, size_t i) {
  while (i < s.size() && IsJsonSpace(s[i])) ++i;
  return i;
}

// Index just past the string literal that starts at s[i] == '"'.
size_t SkipString(std::string_view s, size_t i) {
  // The character after a backslash is stepped over, so an escaped quote does not end the literal.
  // An unclosed literal ends at the end of the text.
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i + 1;
    }
  }
  return s.size();
}

// Index just past the value that starts at s[i] (checked JSON).
size_t SkipValue(std::string_view s, size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return SkipString(s, i);
  // One depth serves both kinds of bracket because checked text is balanced. Strings are skipped
  // whole, so brackets inside them do not count: for [1,{"a":"]"}] the result is 13, just past the
  // last bracket.
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"') {
        i = SkipString(s, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++i;
      if (depth == 0) return i;
    }
    return i;
  }
  while (i < s.size() && !IsJsonSpace(s[i]) && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
  return i;
}

void AppendNewline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

// Copies the string literal at s[i] with the escapes of the file form;
// returns the index past it.
size_t AppendStringLiteral(std::string& out, std::string_view s, size_t i) {
  size_t end = SkipString(s, i);
  for (size_t k = i; k < end; ++k) {
    char c = s[k];
    if (c == '\\') {
      out += c;
      if (k + 1 < end) out += s[++k];
    } else if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && k + 2 < end && s[k + 1] == '\x80' &&
               (s[k + 2] == '\xA8' || s[k + 2] == '\xA9')) {
      // These are the UTF-8 bytes E2 80 A8 and E2 80 A9; one escape replaces all three, so the
      // other two are stepped over.
      out += s[k + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      k += 2;
    } else {
      out += c;
    }
  }
  return end;
}

}  // namespace

Status CheckJsonText(std::string_view text) {
  // The parser would skip a byte-order mark; a document must not begin with one.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    return Error("parse error at line 1, column 1: a byte-order mark (U+FEFF) is not JSON");
  }
  SyntaxOnly handler;
  // The parser is strict about the end: anything but white space after the value is an error.
  if (!Json::sax_parse(text.begin(), text.end(), &handler)) {
    return Error(handler.reason.empty() ? std::string("invalid JSON") : handler.reason);
  }
  return Status::Ok();
}

// For {"a": 1, "b": [2]} this gives a with 1 and b with [2]. The values are views into `text`, so
// its buffer must outlive the members.
std::vector<JsonMember> TopLevelMembers(std::string_view text) {
  std::vector<JsonMember> members;
  size_t i = SkipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return members;
  i = SkipSpace(text, i + 1);
  while (i < text.size() && text[i] == '"') {
    size_t keyEnd = SkipString(text, i);
    // Only the name is decoded, so a name written with escapes compares equal to its plain form.
    std::string name = Json::parse(text.substr(i, keyEnd - i)).get<std::string>();
    i = SkipSpace(text, keyEnd);
    i = SkipSpace(text, i + 1);  // past ':'
    size_t valueEnd = SkipValue(text, i);
    members.push_back({std::move(name), text.substr(i, valueEnd - i)});
    i = SkipSpace(text, valueEnd);
    if (i < text.size() && text[i] == ',') i = SkipSpace(text, i + 1);
  }
  return members;
}

// The line break after an opening bracket waits until the next character is known, so that {} and
// [] stay on one line. The first line gets no indentation, since `depth` counts for the lines
// after it. `limit` covers all of `out`, including what it held before the call, and after false
// `out` keeps the part already written.
bool AppendIndentedJson(std::string& out, std::string_view value, int depth, size_t limit) {
  bool opened = false;  // just after "{" or "[": the next line is not written yet
  for (size_t i = 0; i < value.size();) {
    char c = value[i];
    if (IsJsonSpace(c)) {
      ++i;
      continue;
    }
    if (opened) {
      opened = false;
      if (c == '}' || c == ']') {
        out += c;
        // Undoes the step down made at the opening bracket; no line break is written.
        --depth;
        ++i;
        continue;
      }
      AppendNewline(out, depth);
    }
    switch (c) {
      case '"':
        // The index is already past the literal, so the step at the end of the loop must be left
        // out.
        i = AppendStringLiteral(out, value, i);
        continue;
      case '{':
      case '[':
        out += c;
        ++depth;
        opened = true;
        break;
      case '}':
      case ']':
        --depth;
        AppendNewline(out, depth);
        out += c;
        break;
      case ',':
        out += c;
        AppendNewline(out, depth);
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
    ++i;
    // One step adds at most a line break and its indentation.
    if (out.size() > limit) return false;
  }
  // Covers the paths that continue past the check in the loop, such as a value ending in a string
  // or an empty bracket pair.
  return out.size() <= limit;
}

std::string QuoteJsonString(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, UTF-8 bytes would be negative and pass the test for control characters
    // below.
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        // JSON allows no raw control characters in strings; those without a short escape get the
        // four-digit form, with HexEncode giving the last two digits.
        if (c < 0x20) {
          out += "\\u00" + HexEncode(std::string_view(reinterpret_cast<const char*>(&c), 1));
        } else if (c == 0xE2 && i + 2 < s.size() && s[i + 1] == '\x80' &&
                   (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
          out += s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace quarvel
