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
// A document's file is at most this large, written or read: many times what
// 999 sets take, and still a text the page can hold. Its values nest at most
// as deep as a call's arguments may (kMaxJsonDepth, the envelope counted).
inline constexpr uint64_t kMaxSettingsDocumentBytes = uint64_t{64} << 20;

struct UISettingsDocument {
  std::string Kind;     // "kind"
  int64_t Version = 0;  // "version"
  std::string SavedAt;  // "savedAt", RFC 3339
  std::string UI;       // "ui" as JSON text; "" when absent
  std::string Sets;     // "sets" as JSON text; "" when absent
};

// Reads the envelope: one JSON object whose "kind" and "savedAt" are texts
// and whose "version" is an integer (null counts as absent); other members
// are ignored, and of a repeated member the last one counts. Values nested
// deeper than kMaxJsonDepth are refused before anything else is read. The
// error is the reason, without a message of its own.
Result<UISettingsDocument> ParseUISettingsDocument(std::string_view text);

// Gives an empty kind, a version of 0 and an empty savedAt their values for
// saving: "quarvel-settings", 1 and the local time `now` in RFC 3339 form.
void FillSettingsDefaults(UISettingsDocument& doc, std::time_t now);

// The document in its file form: the five members in order, two spaces per
// level, absent "ui" or "sets" as null, no newline at the end. A form larger
// than `limit` is an error (found while writing it, never held whole).
Result<std::string> FormatUISettingsDocument(const UISettingsDocument& doc,
                                             uint64_t limit = kMaxSettingsDocumentBytes);

// True when the path's extension (from the last "." of its last element),
// lower-cased, is ".qrvx".
bool HasSettingsExtension(std::string_view path);

}  // namespace quarvel
