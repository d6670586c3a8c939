// The window opener of quarvel-window (see shell/entry.h).
#include "app/app.h"
#include "render/picture_cache.h"
#include "shell/hosts.h"

namespace quarvel {

Result<int> OpenWindowInProcess(const HostOptions& options, char** /*argv*/) {
  if (!WindowDisplayAvailable()) return Error("화면(디스플레이)이 없어 창을 열 수 없습니다");
  AppOptions appOptions;
  appOptions.pictureCacheFolder = DefaultPictureCacheFolder();
  App app(appOptions);
  return RunWindowHost(app, options);
}

}  // namespace quarvel
