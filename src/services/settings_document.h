// The envelope of a settings document (".qrvx"): what the backend checks and
// fills, and the exact form in which it is written. The "ui" and "sets"
// values belong to the interface and are kept as JSON text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel {

inline constexpr std::string_view kSettingsKind = "quarvel-settings";
inline constexpr std::string_view kSettingsExtension = ".qrvx";

struct UISettingsDocument {
  std::string Kind;     // "kind"
  int64_t Version = 0;  // "version"
  std::string SavedAt;  // "savedAt", RFC 3339
  std::string UI;       // "ui" as JSON text; "" when absent
  std::string Sets;     // "sets" as JSON text; "" when absent
};

// Reads the envelope: one JSON object whose "kind" and "savedAt" are texts
// and whose "version" is an integer (null counts as absent); other members
// are ignored, and of a repeated member the last one counts. The error is
// the reason, without a message of its own.
Result<UISettingsDocument> ParseUISettingsDocument(std::string_view text);

// Gives an empty kind, a version of 0 and an empty savedAt their values for
// saving: "quarvel-settings", 1 and the local time `now` in RFC 3339 form.
void FillSettingsDefaults(UISettingsDocument& doc, std::time_t now);

// The document in its file form: the five members in order, two spaces per
// level, absent "ui" or "sets" as null, no newline at the end.
std::string FormatUISettingsDocument(const UISettingsDocument& doc);

// True when the path's extension (from the last "." of its last element),
// lower-cased, is ".qrvx".
bool HasSettingsExtension(std::string_view path);

}  // namespace quarvel
