#include <ctime>

#include "app/app.h"
#include "app/operations.h"
#include "services/settings_files.h"

namespace quarvel {

namespace {

Result<Shell*> dialogShell(App& app) {
  Shell* shell = app.ctx.load();
  if (!shell) return Error("파일 선택 창을 열 수 없습니다: 창이 아직 준비되지 않았습니다");
  return shell;
}

}  // namespace

// Settings documents: SaveUISettingsJSON, LoadUISettingsJSON.
void RegisterSettingsOperations(App& app, OperationTable& ops) {
  ops.Add("SaveUISettingsJSON", [&app](std::string text) -> Result<std::string> {
    auto shell = dialogShell(app);
    if (!shell) return shell.error();
    // Dropped files of the browser host go with the run: the document keeps copies.
    return SaveUISettingsJSON(*shell.value(), text, std::time(nullptr), app.transientSourceFolder());
  });
  ops.Add("LoadUISettingsJSON", [&app]() -> Result<std::string> {
    auto shell = dialogShell(app);
    if (!shell) return shell.error();
    auto text = LoadUISettingsJSON(*shell.value());
    // The page shows the document's pages at once.
    if (text) app.servedFiles().AllowFilesNamedIn(*text);
    return text;
  });
}

}  // namespace quarvel
