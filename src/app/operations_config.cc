#include "app/app.h"
#include "app/operations.h"

namespace quarvel {

void RegisterConfigOperations(App& app, OperationTable& ops) {
  ops.Add("LoadAppConfig", [&app]() { return app.LoadAppConfig(); });
  ops.Add("SaveAppConfig", [&app](AppConfig c) { return app.SaveAppConfig(c); });
  ops.Add("HasLaunchedBefore", []() { return hasLaunchedBefore(); });
  ops.Add("TakeStartNotices", [&app]() { return Json(app.takeStartNotices()); });
}

}  // namespace quarvel
