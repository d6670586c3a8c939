/*
 * Runs one cover job for the application. App::makeCoverInternal builds the concrete steps, asks
 * runningCovers_ for a turn, ties a CoverWatch to cancellation and to the page's events, and hands
 * everything to the namespace-level function of the same name. The step class holds little logic:
 * it forwards to the area functions and supplies the opener, crash sink and transient folder it
 * was built with.
 */
#include "app/app.h"
#include "app/crash_log.h"
#include "core/json_fields.h"
#include "cover/sheet_layout.h"
#include "cover/source_paths.h"
#include "cover/source_versions.h"
#include "pdfinput/importer_compat.h"
#include "spine/auto_spine.h"

namespace quarvel {
namespace {

// logCrash has three overloads, so this gives one plain function with a single signature to pass
// on as the crash sink.
void LogToCrashLog(std::string_view stage, std::string_view failure) { logCrash(stage, failure); }

// The cover steps of the program, each from the area that implements it.
class ProgramCoverSteps final : public CoverSteps {
 public:
  ProgramCoverSteps(std::function<void(const std::string&)> opener, CrashSink crashes,
                    std::string transientFolder)
      : opener_(std::move(opener)),
        crashes_(std::move(crashes)),
        transientFolder_(std::move(transientFolder)) {}

  // The checked sources are opened here, once for the whole call.
  Result<CoverParams> checkSourcePaths(const CoverParams& p) const override {
    auto checked = fixCoverParamsPaths(p);
    if (!checked) return checked.error();
    return OpenCoverSources(std::move(checked.value()));
  }
  Result<PreparedSources> prepareImporterCompat(const CoverParams& p) const override {
    return prepareImporterCompatibleParams(p);
  }
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch& watch) const override {
    return prepareAutoSpineParams(p, crashes_, SystemFontLocator(), watch);
  }
  Result<std::string> composeSheets(const CoverParams& p, const CoverWatch& watch) const override {
    return CreateCover(p, watch);
  }
  std::string restoreOutputLocation(const std::string& written,
                                    const std::vector<spaceFixPair>& fixes,
                                    const CoverParams& p) const override {
    // The inner call runs first, so the transient folder is compared with the restored location,
    // not with `written` itself.
    return keepCoverOutOfTransientFolder(restoreCoverOutputLocation(written, fixes, p),
                                         transientFolder_);
  }
  // Until a host installs the desktop opener, nothing is opened.
  void openCover(const std::string& path) const override {
    if (opener_) opener_(path);
  }

 private:
  std::function<void(const std::string&)> opener_;
  CrashSink crashes_;
  std::string transientFolder_;
};

}  // namespace

Result<std::string> App::makeCoverInternal(bool open, const CoverParams& params) const {
  ProgramCoverSteps steps(fileOpener_, LogToCrashLog, transientSourceFolder_);
  // `call` must stay alive until the pipeline returns, because the watch below holds a reference
  // to it. A refused call ends here with kBusy, before any step has run.
  auto call = runningCovers_.BeginAlone();
  if (call.refused()) return Error{ErrorKind::kBusy, std::string(kCoverBusy)};
  // The page shows the stages as "cover:progress" events once a host is attached.
  CoverWatch watch([&call] { return call.cancelled(); },
                   [this](const CoverProgress& p) {
                     // ctx is loaded once into a local, so the null test and the Emit use the same
                     // pointer. With no host attached, the progress is dropped and the cover goes
                     // on.
                     if (Shell* shell = ctx.load()) {
                       shell->Emit("cover:progress",
                                   Json{{"stage", p.stage}, {"done", p.done}, {"total", p.total}});
                     }
                   });
  // ... and what the cover could not be as "cover:notice" events.
  watch = watch.withNotices([this](const std::string& text) {
    if (Shell* shell = ctx.load()) shell->Emit("cover:notice", Json{{"text", text}});
  });
  // The qualification is needed: inside this member, the bare name would find
  // App::makeCoverInternal and hide the namespace function.
  return quarvel::makeCoverInternal(steps, LogToCrashLog, open, params, watch);
}

void App::cancelCover() const { runningCovers_.CancelRunning(); }

// The null opener becomes an empty std::function, so openCover does nothing even when a host has
// installed fileOpener_.
std::unique_ptr<CoverSteps> App::quietCoverSteps() const {
  return std::make_unique<ProgramCoverSteps>(nullptr, LogToCrashLog, transientSourceFolder_);
}

}  // namespace quarvel
