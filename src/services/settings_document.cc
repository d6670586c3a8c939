/*
 * Reads, completes and writes the envelope of a settings document. Parsing checks depth and syntax
 * over the whole text first, then decodes just the three envelope members and copies "ui" and
 * "sets" as raw text. Filling defaults is a separate step for saving, so a document that is only
 * read keeps its gaps visible. Formatting builds the text piece by piece against a size limit.
 */
#include "services/settings_document.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/format.h"
#include "net/host_requests.h"
#include "services/json_text.h"

namespace quarvel {
namespace {

using Json = nlohmann::json;

// The parse here would throw on bad JSON; it relies on CheckJsonText having passed the whole text
// before. A null leaves `out` as it was.
Status TextMember(const JsonMember& m, std::string& out) {
  Json v = Json::parse(m.value);
  if (v.is_null()) return Status::Ok();
  if (!v.is_string()) return Error("\"" + m.name + "\" 값이 문자열이 아닙니다");
  out = v.get<std::string>();
  return Status::Ok();
}

// Only integers written without a fraction or exponent, within 64 bits.
Status IntegerMember(const JsonMember& m, int64_t& out) {
  Json v = Json::parse(m.value);
  if (v.is_null()) return Status::Ok();
  if (v.is_number_unsigned()) {  // a non-negative integer (also counts as "integer" below)
    // The unsigned case comes first because 2^63 and above fit uint64_t but not int64_t; casting
    // without this check would turn them negative.
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Error("\"" + m.name + "\" 값이 정수 범위를 벗어났습니다");
    }
    out = static_cast<int64_t>(v.get<uint64_t>());
    return Status::Ok();
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return Status::Ok();
  }
  return Error("\"" + m.name + "\" 값이 정수가 아닙니다");
}

}  // namespace

Result<UISettingsDocument> ParseUISettingsDocument(std::string_view text) {
  // Checked first and in one pass: a deeper text is refused however it nests.
  if (!JsonNestingWithin(text, kMaxJsonDepth)) {
    return Errorf("값이 너무 깊게 중첩되어 있습니다 (최대 %d단계)", {kMaxJsonDepth});
  }
  Status valid = CheckJsonText(text);
  if (!valid) return valid.error();
  // Valid JSON may also be a list or a bare value; the first character after white space tells an
  // object from these.
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '{') {
    return Error("최상위 값이 객체가 아닙니다");
  }
  UISettingsDocument doc;
  Status typeError;
  // A Status is true when it holds no error, so this keeps the first error and ignores later ones
  // while the loop runs on.
  auto keepFirst = [&](Status s) {
    if (typeError && !s) typeError = s;
  };
  for (const JsonMember& m : TopLevelMembers(text)) {
    if (m.name == "kind") {
      keepFirst(TextMember(m, doc.Kind));
    } else if (m.name == "version") {
      keepFirst(IntegerMember(m, doc.Version));
    } else if (m.name == "savedAt") {
      keepFirst(TextMember(m, doc.SavedAt));
    } else if (m.name == "ui") {
      // Copied as text, not decoded, so number spelling and member order inside stay as the page
      // wrote them.
      doc.UI = std::string(m.value);
    } else if (m.name == "sets") {
      doc.Sets = std::string(m.value);
    }
  }
  if (!typeError) return typeError.error();
  return doc;
}

// Only empty or zero fields are filled; a kind or version already given is kept, even an unusual
// one.
void FillSettingsDefaults(UISettingsDocument& doc, std::time_t now) {
  if (doc.Kind.empty()) doc.Kind = std::string(kSettingsKind);
  if (doc.Version == 0) doc.Version = 1;
  if (doc.SavedAt.empty()) doc.SavedAt = LocalDateTimeRfc3339(now);
}

Result<std::string> FormatUISettingsDocument(const UISettingsDocument& doc, uint64_t limit) {
  // Two bytes are left for the closing "\n}".
  const size_t room = limit < 2 ? 0 : static_cast<size_t>(limit - 2);
  std::string out = "{\n  \"kind\": " + QuoteJsonString(doc.Kind) + ",\n  \"version\": " +
                    std::to_string(doc.Version) + ",\n  \"savedAt\": " +
                    QuoteJsonString(doc.SavedAt) + ",\n  \"ui\": ";
  bool fits = AppendIndentedJson(out, doc.UI.empty() ? std::string_view("null") : doc.UI, 1, room);
  if (fits) {
    out += ",\n  \"sets\": ";
    fits = AppendIndentedJson(out, doc.Sets.empty() ? std::string_view("null") : doc.Sets, 1, room);
  }
  if (!fits) {
    // Limits from 1 MiB up are named in whole MB: the default 64 << 20 gives 64. A smaller one
    // would show as 0 MB, so it is named in bytes.
    if (limit >= (uint64_t{1} << 20)) {
      return Errorf(ErrorKind::kTooLarge, "문서가 너무 큽니다 (최대 %d MB)",
                    {static_cast<long long>(limit >> 20)});
    }
    return Errorf(ErrorKind::kTooLarge, "문서가 너무 큽니다 (최대 %d바이트)",
                  {static_cast<long long>(limit)});
  }
  out += "\n}";
  return out;
}

// Cutting at the last slash first keeps a folder's dot from counting: "a.qrvx/doc" has no
// extension, while "doc.QRVX" passes.
bool HasSettingsExtension(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == kSettingsExtension;
}

}  // namespace quarvel
