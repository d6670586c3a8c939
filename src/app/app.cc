#include "app/app.h"

#include <utility>

#include "companions/combiner_bridge.h"
#include "cover/pipeline.h"
#include "print/print_jobs.h"
#include "services/paper_library.h"
#include "render/page_pictures.h"
#include "speech/tour_speech.h"
#include "core/strings.h"
#include "print/cups_spooler.h"
#include "speech/espeak_engine.h"

namespace quarvel {

namespace {

std::shared_ptr<Spooler> printSpooler(const AppOptions& options) {
  if (options.printSpooler) return options.printSpooler;
  return std::make_shared<CupsSpooler>();
}

PagePicturesOptions pictureOptions(const AppOptions& options) {
  PagePicturesOptions o;
  o.cacheFolder = options.pictureCacheFolder;
  // The first screen of the page list (its thumbnails are JPEG pictures),
  // drawn while the page builds the list after reading a file.
  o.aheadPages = 24;
  o.ahead.width = kThumbnailWidth;
  o.ahead.rotation = 0;
  o.ahead.format = PictureFormat::kJpeg;
  return o;
}

}  // namespace

namespace {

ConfigLocation chosenConfig(const AppOptions& options) {
  // A path given in the options is marked as outside the user folder, so writeConfig creates no
  // folders for it.
  if (options.configPath.empty()) return configFileLocation();
  return {options.configPath, false};
}

}  // namespace

App::App(AppOptions options)
    : configLocation_(chosenConfig(options)),
      configPath_(configLocation_.path),
      pictures_(std::make_unique<PagePictures>(pictureOptions(options))),
      tourSpeech_(std::make_unique<TourSpeech>(options.narrationEngine ? options.narrationEngine
                                                                       : MakeEspeakNarrationEngine())),
      printJobs_(std::make_unique<PrintJobs>(
          std::make_shared<PrintBackend>(printSpooler(options)))),
      papers_(std::make_unique<PaperLibraryStore>(PaperLibraryPath(configPath_))) {
  // Nothing loaded yet: the close hooks recognise this by the empty name.
  lastConfig_.ProgramName.clear();
  RegisterOperations(*this, ops_);
}

AppConfig App::loadConfig() {
  std::string notice;
  AppConfig c = LoadConfig(configPath_, &notice);
  if (!notice.empty()) startNotices_.push_back(std::move(notice));
  return c;
}

Status App::writeConfig(const AppConfig& config) {
  // The user's configuration folder may not exist yet on a first start.
  if (configLocation_.inUserFolder) (void)MakeConfigFolder(configPath_);
  return SaveConfig(configPath_, config);
}

// Covers a host that never called shutdown. After a shutdown the bridge gets a second Stop,
// because the pointer is kept.
App::~App() { stopBackgroundServices(); }

void App::startup(Shell* shell) {
  ctx.store(shell);
  {
    std::lock_guard<std::mutex> lock(configMu_);
    AppConfig c = loadConfig();
    if (TrimSpace(c.ProgramName).empty()) c.ProgramName = "Quarvel#";
    lastConfig_ = c;
    (void)writeConfig(lastConfig_);
  }
  (void)paperLibrary();  // a damaged library is told of with the other start notices
  startBackgroundServices();
}

bool App::beforeClose() {
  {
    std::lock_guard<std::mutex> lock(configMu_);
    if (lastConfig_.ProgramName.empty()) lastConfig_ = loadConfig();
    (void)writeConfig(lastConfig_);
  }
  persistLaunchedMarker();
  return true;
}

PagePictureSource& App::pagePictures() const { return *pictures_; }

void App::shutdown() {
  // A cover stops at its next step; one in its last step may take a while.
  cancelRunningCalls();
  (void)runningCovers_.WaitUntilNone(std::chrono::seconds(10));
  stopBackgroundServices();
  {
    std::lock_guard<std::mutex> lock(configMu_);
    if (!lastConfig_.ProgramName.empty()) (void)writeConfig(lastConfig_);
  }
  persistLaunchedMarker();
}

void App::cancelRunningCalls() {
  runningCovers_.CancelAll();
  printJobs_->CancelPrintJob();
}

AppConfig App::LoadAppConfig() {
  std::lock_guard<std::mutex> lock(configMu_);
  lastConfig_ = loadConfig();
  return lastConfig_;
}

std::vector<std::string> App::takeStartNotices() {
  std::lock_guard<std::mutex> lock(configMu_);
  return std::exchange(startNotices_, {});
}

PaperLibraryStore& App::paperLibrary() {
  std::string notice;
  (void)papers_->Stocks(&notice);
  if (!notice.empty()) {
    std::lock_guard<std::mutex> lock(configMu_);
    startNotices_.push_back(std::move(notice));
  }
  return *papers_;
}

Status App::SaveAppConfig(const AppConfig& config) {
  std::lock_guard<std::mutex> lock(configMu_);
  // Memory changes before the write, so after a failed save the close hooks try a named record
  // again.
  lastConfig_ = config;
  return writeConfig(config);
}

AppConfig App::lastConfigCopy() const {
  std::lock_guard<std::mutex> lock(configMu_);
  return lastConfig_;
}

}  // namespace quarvel
