/*
 * Keeps small named texts in one JSON file, reading it anew at each call and holding nothing in
 * memory. Storing reads the whole object, changes one member and writes everything back under a
 * process-wide lock. The same bounds apply in both directions.
 */
#include "services/preferences_file.h"

#include <mutex>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"

namespace quarvel {
namespace {

// The whole file: the bounds times the count, with room for the JSON marks.
constexpr uint64_t kMaxPreferencesFileBytes =
    kMaxPreferences * (kMaxPreferenceNameBytes + kMaxPreferenceValueBytes + 16);

// Held over the whole read, change and write; otherwise two threads could each start from the same
// old object and one change would be lost.
std::mutex gStoreMu;

// Sizes count bytes, not characters: a Hangul syllable takes three in UTF-8, so 128 bytes hold 42
// of them. An empty value is allowed, an empty name is not.
bool withinBounds(const std::string& name, const std::string& value) {
  return !name.empty() && name.size() <= kMaxPreferenceNameBytes &&
         value.size() <= kMaxPreferenceValueBytes;
}

}  // namespace

std::string PreferencesFileBeside(const std::string& configPath) {
  return JoinPath(DirName(configPath), "preferences.json");
}

// Takes no lock itself, because StorePreference calls it while holding the mutex, which is not
// recursive.
Json ReadPreferences(const std::string& file) {
  Json out = Json::object();
  auto text = ReadFileBounded(file, kMaxPreferencesFileBytes);
  if (!text) return out;
  const Json j = Json::parse(text.value(), nullptr, false);
  if (!j.is_object()) return out;
  for (const auto& [name, value] : j.items()) {
    if (out.size() >= kMaxPreferences) break;
    if (value.is_string() && withinBounds(name, value.get<std::string>())) out[name] = value;
  }
  return out;
}

Status StorePreference(const std::string& file, const std::string& name, const std::string& value) {
  if (!withinBounds(name, value)) {
    return Error(Format("화면 설정 값을 저장하지 못했습니다: 이름은 1~%d바이트, 값은 %d바이트까지입니다",
                        {static_cast<int>(kMaxPreferenceNameBytes),
                         static_cast<int>(kMaxPreferenceValueBytes)}));
  }
  std::lock_guard<std::mutex> lock(gStoreMu);
  Json prefs = ReadPreferences(file);
  // With 64 stored, a 65th name is refused but an existing one can still be changed.
  if (!prefs.contains(name) && prefs.size() >= kMaxPreferences) {
    return Error("화면 설정 값을 저장하지 못했습니다: 저장할 수 있는 개수를 넘었습니다");
  }
  prefs[name] = value;
  Status folder = MakeDirAll(DirName(file), 0700);
  if (!folder) return Errorf("화면 설정 값을 저장하지 못했습니다: %w", {folder.error()});
  Status written = WriteFileWhole(file, prefs.dump(2) + "\n", /*syncToDisk=*/true);
  if (!written) return Errorf("화면 설정 값을 저장하지 못했습니다: %w", {written.error()});
  return Status::Ok();
}

}  // namespace quarvel
