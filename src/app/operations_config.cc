#include "app/app.h"
#include "app/operations.h"
#include "core/paths.h"
#include "pdf/icc_profile.h"

namespace quarvel {
namespace {

// The open dialog of the press profile of PDF/X-4 covers: one ICC file.
DialogOptions pressProfileDialog() {
  DialogOptions options;
  options.title = "PDF/X-4 출력 프로파일 선택";
  options.filters = {FileFilter{"ICC 프로파일 (*.icc, *.icm)", {"*.icc", "*.ICC", "*.icm", "*.ICM"},
                                {"application/vnd.iccprofile"}}};
  return options;
}

}  // namespace

void RegisterConfigOperations(App& app, OperationTable& ops) {
  ops.Add("LoadAppConfig", [&app]() { return app.LoadAppConfig(); });
  ops.Add("SaveAppConfig", [&app](AppConfig c) { return app.SaveAppConfig(c); });
  ops.Add("HasLaunchedBefore", []() { return hasLaunchedBefore(); });
  ops.Add("TakeStartNotices", [&app]() { return Json(app.takeStartNotices()); });
  // The press's CMYK output profile chosen in a dialog and checked:
  // {"path", "name"}; null when the dialog is cancelled.
  ops.Add("SelectPressProfile", [&app]() -> Result<Json> {
    Shell* shell = app.ctx.load();
    if (!shell) return Error("파일 선택 창을 열 수 없습니다: 창이 아직 준비되지 않았습니다");
    auto paths = shell->OpenFileDialog(pressProfileDialog(), /*multiple=*/false);
    if (!paths) return paths.error();
    if (paths->empty()) return Json(nullptr);
    auto profile = pdf::ReadCmykOutputProfile(paths->front());
    if (!profile) return profile.error();
    const std::string name = profile->description.empty() ? BaseName(paths->front()) : profile->description;
    return Json{{"path", paths->front()}, {"name", name}};
  });
}

}  // namespace quarvel
