#include "print/print_backend.h"

#include <utility>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "print/job_group.h"
#include "print/sheet_runs.h"

namespace quarvel {

namespace {

// The temporary PDFs of a print's runs, one per run in order, removed when
// the print ends however it ends.
struct RunFiles {
  std::vector<std::string> paths;

  ~RunFiles() { RemoveAllQuietly(paths); }

  Status write(const std::string& source, const std::vector<SheetRun>& runs) {
    auto dir = UserTempDir();
    if (!dir) return dir.error();
    for (size_t i = 0; i < runs.size(); ++i) {
      auto name = ReserveUniqueName(*dir, "Quarvel_PrintRun-", ".pdf");
      if (!name) return name.error();
      paths.push_back(*name);
    }
    return writeRunFiles(source, runs, paths);
  }
};

// The job's name in the queue (and of the file a PDF printer writes): the
// cover's file name, with the sets of the run when the cover is split.
std::string runTitle(const std::string& cover, const SheetRun& run, bool whole) {
  std::string name = BaseName(cover);
  if (whole) return name;
  if (run.pages() == 1) return Format("%s (세트 %d)", {name, run.firstPage});
  return Format("%s (세트 %d-%d)", {name, run.firstPage, run.lastPage});
}

}  // namespace

const char* const kPrintCancelledMessage = "인쇄가 취소되었습니다";

Error PrintCancelled() { return Error(ErrorKind::kCancelled, kPrintCancelledMessage); }

PrintBackend::PrintBackend(std::shared_ptr<Spooler> spooler, std::chrono::milliseconds poll)
    : spooler_(std::move(spooler)), poll_(poll) {}

Result<std::vector<Printer>> PrintBackend::listPrinters() {
  auto found = spooler_->destinations();
  if (!found) return Errorf("프린터 목록을 가져오지 못했습니다: %w", {found.error()});
  // A failing default lookup counts as no default.
  auto def = defaultPrinterName();
  return printerList(*found, def ? *def : std::string());
}

Result<std::string> PrintBackend::defaultPrinterName() {
  auto def = spooler_->defaultDestination();
  if (!def) return Errorf("기본 프린터를 확인하지 못했습니다: %w", {def.error()});
  return TrimSpace(*def);
}

Status PrintBackend::openPreferences(const std::string& printer) {
  std::string name = TrimSpace(printer);
  if (name.empty()) {
    auto def = defaultPrinterName();
    if (!def) return def.error();
    name = TrimSpace(*def);
  }
  if (name.empty()) return Error("설정할 프린터를 선택하세요");
  Status st = spooler_->openSettings(name);
  if (!st) return Errorf("프린터 기본 설정 창을 열지 못했습니다: %w", {st.error()});
  return Status::Ok();
}

Status CheckPrintCopies(int copies) {
  if (copies < 1 || copies > kMaxPrintCopies) {
    return Errorf("인쇄 매수는 1~%d장이어야 합니다 (%d)", {kMaxPrintCopies, copies});
  }
  return Status::Ok();
}

Result<std::string> AbsolutePrintPath(const std::string& path) {
  std::string trimmed = TrimSpace(path);
  if (trimmed.empty()) return Error("인쇄할 파일 경로가 없습니다");
  std::string absolute = AbsolutePath(trimmed);
  if (absolute.empty()) return Errorf("인쇄 파일 경로 확인 실패: %w", {Error("작업 폴더를 읽을 수 없습니다")});
  return absolute;
}

Status PrintBackend::printFileContext(const CancelContext& ctx, const std::string& path,
                                      const std::string& printer,
                                      const JobProgressFn& progress, int copies) {
  if (Status st = CheckPrintCopies(copies); !st) return st;
  Result<std::string> absolute = AbsolutePrintPath(path);
  if (!absolute) return absolute.error();
  const std::string& abs = *absolute;
  Result<FileFacts> facts = StatFile(abs);
  if (!facts || facts->directory) {
    return Errorf(ErrorKind::kNotFound, "인쇄할 파일을 찾을 수 없습니다: %s", {abs});
  }
  std::string name = TrimSpace(printer);
  if (name.empty()) {
    auto def = defaultPrinterName();
    if (def) name = TrimSpace(*def);
  }
  auto failed = [&name](const Error& cause) {
    if (name.empty()) return Errorf("기본 프린터로 인쇄하지 못했습니다: %w", {cause});
    return Errorf("프린터 \"%s\"로 인쇄하지 못했습니다: %w", {name, cause});
  };
  if (ctx.Done()) return PrintCancelled();

  // Every sheet keeps its own size: a job has one media size, and a service
  // left to its default paper would shrink a cover onto A4. A file whose
  // sizes cannot be read is handed over whole; the service then decides.
  std::vector<SheetRun> runs;
  if (auto sizes = pdfSheetSizes(abs)) runs = sheetRuns(*sizes);
  if (runs.empty()) runs.push_back(SheetRun{1, 0, std::nullopt});

  RunFiles files;
  if (runs.size() > 1) {
    Status split = files.write(abs, runs);
    if (!split) return failed(Errorf("인쇄할 용지별 파일을 만들지 못했습니다: %w", {split.error()}));
    if (ctx.Done()) return PrintCancelled();
  }

  auto stopped = [&](const Error& e) -> Status {
    if (ctx.Done() || e.Is(ErrorKind::kCancelled)) return PrintCancelled();
    return failed(e);
  };
  std::vector<GroupJob> jobs;
  for (size_t i = 0; i < runs.size(); ++i) {
    const bool whole = runs.size() == 1;
    const std::string& file = whole ? abs : files.paths[i];
    auto queued =
        spooler_->queueJob(ctx, file, runTitle(abs, runs[i], whole), name, runs[i].sheet, copies);
    if (!queued) {
      cancelJobs(*spooler_, jobs);
      return stopped(queued.error());
    }
    // The service counts the sheets of every copy.
    jobs.push_back(GroupJob{*queued, runs[i].pages() > 0 ? runs[i].pages() * copies : 0});
  }
  Status followed = followJobs(*spooler_, ctx, jobs, progress, poll_);
  if (!followed) return stopped(followed.error());
  return Status::Ok();
}

}  // namespace quarvel
