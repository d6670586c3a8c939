#include "app/app.h"

#include "core/strings.h"

namespace quarvel {

namespace {

PagePicturesOptions pictureOptions(const AppOptions& options) {
  PagePicturesOptions o;
  o.cacheFolder = options.pictureCacheFolder;
  return o;
}

}  // namespace

App::App(AppOptions options)
    : configPath_(options.configPath.empty() ? configFilePath() : options.configPath),
      pictures_(std::make_unique<PagePictures>(pictureOptions(options))) {
  // Nothing loaded yet: the close hooks recognise this by the empty name.
  lastConfig_.ProgramName.clear();
  RegisterOperations(*this, ops_);
}

void App::startup(Shell* shell) {
  ctx.store(shell);
  {
    std::lock_guard<std::mutex> lock(configMu_);
    AppConfig c = LoadConfig(configPath_);
    if (TrimSpace(c.ProgramName).empty()) c.ProgramName = "Quarvel#";
    lastConfig_ = c;
    (void)SaveConfig(configPath_, lastConfig_);
  }
  startBackgroundServices();
}

bool App::beforeClose() {
  {
    std::lock_guard<std::mutex> lock(configMu_);
    if (lastConfig_.ProgramName.empty()) lastConfig_ = LoadConfig(configPath_);
    (void)SaveConfig(configPath_, lastConfig_);
  }
  persistLaunchedMarker();
  return true;
}

void App::shutdown() {
  {
    std::lock_guard<std::mutex> lock(configMu_);
    if (!lastConfig_.ProgramName.empty()) (void)SaveConfig(configPath_, lastConfig_);
  }
  persistLaunchedMarker();
}

AppConfig App::LoadAppConfig() {
  std::lock_guard<std::mutex> lock(configMu_);
  lastConfig_ = LoadConfig(configPath_);
  return lastConfig_;
}

Status App::SaveAppConfig(const AppConfig& config) {
  std::lock_guard<std::mutex> lock(configMu_);
  lastConfig_ = config;
  return SaveConfig(configPath_, config);
}

AppConfig App::lastConfigCopy() const {
  std::lock_guard<std::mutex> lock(configMu_);
  return lastConfig_;
}

}  // namespace quarvel
