#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/operations.h"
#include "cover/source_paths.h"
#include "services/kept_work.h"
#include "services/preferences_file.h"
#include "services/settings_files.h"

namespace quarvel {

Result<Shell*> DialogShell(App& app) {
  Shell* shell = app.ctx.load();
  if (!shell) return Error("파일 선택 창을 열 수 없습니다: 창이 아직 준비되지 않았습니다");
  return shell;
}

namespace {

// The work kept by the last run with the files it names that are no longer
// there, each with the reason a second start gives for such a file:
// {"text", "missing"}; null when nothing is kept.
Result<Json> takeKeptWork(App& app) {
  auto text = ReadKeptWork(KeptWorkFile());
  if (!text) return text.error();
  if (text->empty()) return Json(nullptr);
  Json missing = Json::array();
  std::vector<std::string> seen;
  for (const std::string& path : FilePathsNamedIn(*text)) {
    if (path.empty() || path == "None" || std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
    seen.push_back(path);
    auto usable = ensurePdfPathUsable(path);
    if (!usable) missing.push_back(Json{{"path", path}, {"error", usable.error().message()}});
  }
  app.servedFiles().AllowFilesNamedIn(*text);
  return Json{{"text", *text}, {"missing", missing}};
}

}  // namespace

// Settings documents: SaveUISettingsJSON, LoadUISettingsJSON; the work kept
// between runs (KeepWork, TakeKeptWork) and the stored preferences of the
// interface (LoadPreferences, StorePreference).
void RegisterSettingsOperations(App& app, OperationTable& ops) {
  ops.Add("SaveUISettingsJSON", [&app](std::string text) -> Result<std::string> {
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    // Dropped files of the browser host go with the run: the document keeps copies.
    return SaveUISettingsJSON(*shell.value(), text, std::time(nullptr), app.transientSourceFolder());
  });
  ops.Add("LoadUISettingsJSON", [&app]() -> Result<std::string> {
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    auto text = LoadUISettingsJSON(*shell.value());
    // The page shows the document's pages at once.
    if (text) app.servedFiles().AllowFilesNamedIn(*text);
    return text;
  });
  ops.Add("KeepWork", [&app](std::string text) -> Status {
    // Dropped files of the browser host go with the run: the kept work keeps copies.
    return KeepWork(KeptWorkFile(), text, std::time(nullptr), app.transientSourceFolder());
  });
  // Given once per run: a second tab or a reloaded page starts from what it
  // has, and its own changes are kept from then on.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  ops.Add("TakeKeptWork", [&app, taken]() -> Result<Json> {
    if (taken->exchange(true)) return Json(nullptr);
    return takeKeptWork(app);
  });
  ops.Add("LoadPreferences", [&app]() { return ReadPreferences(PreferencesFileBeside(app.configPath())); });
  ops.Add("StorePreference", [&app](std::string name, std::string value) -> Status {
    return StorePreference(PreferencesFileBeside(app.configPath()), name, value);
  });
}

}  // namespace quarvel
