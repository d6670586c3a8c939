// App: the one backend object. It owns the shell handle, the last
// configuration, the register of files whose pages the hosts may draw, and the
// table of operations that the interface calls.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/operation_table.h"
#include "app/running_covers.h"
#include "app/served_files.h"
#include "companions/combiner_waiters.h"
#include "cover/cover_params.h"
#include "platform/shell.h"

namespace quarvel {

// Held by pointer: their headers stay out of every file that includes App.
class CombinerBridge;
class CoverSteps;
class NarrationEngine;
class PaperLibraryStore;
class PagePictureSource;
class PagePictures;
class PrintJobs;
class Spooler;
class TourSpeech;

struct AppOptions {
  // The configuration file; "" means the usual place (configFileLocation).
  std::string configPath;
  // The folder of page pictures kept between runs ("" keeps them in memory
  // only; the hosts use DefaultPictureCacheFolder()).
  std::string pictureCacheFolder;
  // The engine that speaks the tour's narration (null: espeak-ng).
  std::shared_ptr<NarrationEngine> narrationEngine;
  // The print service; null means CUPS.
  std::shared_ptr<Spooler> printSpooler;
};

class App {
 public:
  explicit App(AppOptions options = {});  // NewApp
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Lifecycle hooks, called by the host.
  void startup(Shell* shell);
  // Saves the configuration and the launched marker; true means the window
  // may close (it always may).
  bool beforeClose();
  // Cancels the cover calls and the print job still running and waits a
  // while for the calls to end (each removes its own temporary files), then
  // saves the configuration and the marker.
  void shutdown();
  // Cancels the cover calls and the print job running now and every cover
  // call after: the host is closing.
  void cancelRunningCalls();

  // Runs one operation through the table (on the caller's thread).
  OpResult Call(const std::string& name, const Json& args) const { return ops_.Call(name, args); }
  const OperationTable& operations() const { return ops_; }

  // Configuration operations.
  AppConfig LoadAppConfig();
  Status SaveAppConfig(const AppConfig& config);
  AppConfig lastConfigCopy() const;
  // Texts the user is to read that the backend found before the page could
  // show them (a configuration file kept aside); each is given once.
  std::vector<std::string> takeStartNotices();
  // The shop's paper library beside the configuration; the first read of
  // a damaged file adds a start notice.
  PaperLibraryStore& paperLibrary();

  // The cover pipeline with the program's steps (app/cover_stages.cc).
  Result<std::string> makeCoverInternal(bool open, const CoverParams& params) const;
  // Cancels the cover running now (the user's cancel); its call ends with
  // the cancelled error and leaves no partial or temporary file.
  void cancelCover() const;
  // The program's cover steps with nothing opened (previews of sheets).
  std::unique_ptr<CoverSteps> quietCoverSteps() const;

  // Opens files with their default program; the window host installs the
  // desktop opener, until then nothing is opened.
  void setFileOpener(std::function<void(const std::string&)> opener) {
    fileOpener_ = std::move(opener);
  }

  // A folder whose files are removed when the host closes (the browser
  // host's uploads); a cover made from a file there goes to the desktop
  // folder instead. Set before the first call.
  void setTransientSourceFolder(std::string folder) { transientSourceFolder_ = std::move(folder); }
  const std::string& transientSourceFolder() const { return transientSourceFolder_; }

  const std::string& configPath() const { return configPath_; }

  // Source PDFs whose pages may be drawn for the page: the page-information
  // operation grants each file it has read; both hosts check here.
  ServedFiles& servedFiles() { return servedFiles_; }
  const ServedFiles& servedFiles() const { return servedFiles_; }

  // Page pictures (thumbnails, previews) drawn by the backend; both hosts
  // serve them for the files in servedFiles().
  PagePictureSource& pagePictures() const;

  // The tour's narration and its cache (tourSpeechCache under tourSpeechMu).
  TourSpeech& tourSpeech() const { return *tourSpeech_; }
  // Print jobs and the print back end (printing operations).
  PrintJobs& printJobs() { return *printJobs_; }

  // ---- fields shared across calls ----
  std::atomic<Shell*> ctx{nullptr};
  // Hand-overs of the PDF combiner waiting for the page's answer.
  CombinerWaiters combinerWaiters;

 private:
  void startBackgroundServices();
  AppConfig loadConfig();                        // with configMu_ held
  Status writeConfig(const AppConfig& config);  // with configMu_ held
  void stopBackgroundServices();

  ConfigLocation configLocation_;
  std::string configPath_;
  mutable std::mutex configMu_;  // guards lastConfig_ as a whole record, and startNotices_
  AppConfig lastConfig_;
  std::vector<std::string> startNotices_;
  std::function<void(const std::string&)> fileOpener_;
  std::string transientSourceFolder_;
  ServedFiles servedFiles_;
  std::unique_ptr<PagePictures> pictures_;
  std::unique_ptr<TourSpeech> tourSpeech_;
  std::unique_ptr<PrintJobs> printJobs_;
  std::unique_ptr<PaperLibraryStore> papers_;
  mutable RunningCovers runningCovers_;
  OperationTable ops_;
  // Declared after combinerWaiters: it is stopped before they go.
  std::unique_ptr<CombinerBridge> combinerBridge_;
};

// Registration of every operation, one function per area.
void RegisterOperations(App& app, OperationTable& ops);

}  // namespace quarvel
