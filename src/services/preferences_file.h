// The interface's stored preferences (pane layout, toolbar defaults, last
// printer, tour narration): names and texts in "preferences.json" beside the
// configuration file, so that both hosts keep them (a browser host's page
// has a new origin, and so an empty local storage, at every run).
#pragma once

#include <string>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

// At most this many preferences, each name and text at most this long: the
// page keeps four small ones.
inline constexpr size_t kMaxPreferences = 64;
inline constexpr size_t kMaxPreferenceNameBytes = 128;
inline constexpr size_t kMaxPreferenceValueBytes = 16 * 1024;

// "preferences.json" in the folder of the configuration file `configPath`.
std::string PreferencesFileBeside(const std::string& configPath);

// The stored preferences as one JSON object of texts; members that are not
// texts, or beyond the bounds, are left out; a missing or damaged file gives
// an empty object.
Json ReadPreferences(const std::string& file);

// Stores one preference (the others stay), replacing the file as a whole;
// its folder is made when missing. Calls from several threads are taken one
// at a time. A name or text beyond the bounds is refused.
Status StorePreference(const std::string& file, const std::string& name, const std::string& value);

}  // namespace quarvel
