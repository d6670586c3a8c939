/*
 * Runs a print for the interface and turns its course into progress events. PrintPDF checks its
 * input, counts the pages and then blocks in the backend, whose progress callback feeds the event
 * sink. BeginPrintJob, CancelPrintJob and EndPrintJob replace or end a shared cancel context under
 * printMu, so another thread can stop a print that is blocking. BeginPrintJob has to come before
 * PrintPDF: with no job open the print gets a context that CancelPrintJob cannot reach.
 */
#include "print/print_jobs.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/files.h"
#include "core/format.h"
#include "core/strings.h"
#include "pdf/qpdf_util.h"

namespace quarvel {

namespace {

// A path that cannot be examined counts as no file, the same as a directory.
bool isFile(const std::string& path) {
  Result<FileFacts> facts = StatFile(path);
  return facts && !facts->directory;
}

// The extension (from the last "." after the last slash) is ".pdf" in any
// letter case.
bool hasPdfExtension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "/a.pdf/cover" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // the bytes of a Korean file name would be where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".pdf";
}

Result<int> countPages(const std::string& path) {
  // qpdf reports damaged or unreadable files by throwing; the exception ends here and becomes an
  // error value.
  try {
    auto pdf = pdf::OpenQpdf(path);
    return static_cast<int>(pdf->getAllPages().size());
  } catch (const std::exception& e) {
    return Errorf("PDF의 페이지 수를 읽지 못했습니다: %w", {Error(e.what())});
  }
}

// The status line of a job the service is working on.
std::string spoolMessage(JobProgress::State state, int current, int total) {
  switch (state) {
    case JobProgress::State::Held:
      return Format("인쇄 작업이 대기열에 보류되어 있습니다… (%d/%d)", {current, total});
    case JobProgress::State::Stopped:
      return Format("프린터가 멈춰 있어 대기 중입니다… (%d/%d)", {current, total});
    case JobProgress::State::Processing:
      return Format("인쇄 중… (%d/%d)", {current, total});
    case JobProgress::State::Queued:
      break;
  }
  return Format("프린터로 전송 중… (%d/%d)", {current, total});
}

}  // namespace

Json printProgressPayload(const std::string& phase, int current, int total,
                          const std::string& message) {
  // Has to come before the next two steps: std::clamp needs its lower bound not above its upper
  // one, and the division needs a total that is not zero.
  if (total < 1) total = 1;
  current = std::clamp(current, 0, total);
  double percent = static_cast<double>(current) / total * 100.0;
  if (phase == "done") {
    percent = 100.0;
  } else if (phase == "spool") {
    // Spooling covers the stretch from 40 to 90 percent, so 3 of 4 pages give 77.5 and only "done"
    // reaches 100.
    percent = static_cast<double>(current) / total * 50.0 + 40.0;
  }
  return Json{{"phase", phase},
              {"current", current},
              {"total", total},
              {"message", message},
              {"percent", percent}};
}

PrintJobs::PrintJobs(std::shared_ptr<PrintBackend> backend) : backend_(std::move(backend)) {}

Result<std::vector<PrinterInfo>> PrintJobs::ListPrinters() { return backend_->listPrinters(); }

Status PrintJobs::OpenPrinterPreferences(const std::string& printer) {
  return backend_->openPreferences(printer);
}

void PrintJobs::BeginPrintJob() {
  std::lock_guard<std::mutex> lock(printMu);
  // Beginning while an earlier job is still open ends that job's context first, so a print bound
  // to it stops instead of running on out of reach.
  if (printCancelFn) {
    printCancelFn();
    printCancelFn = nullptr;
  }
  printJobActive = true;
  printCancel = false;
  printCtx = CancelContext::Make();
  // The function captures its own context, so it still ends the right job whatever printCtx is set
  // to later.
  printCancelFn = [ctx = printCtx] { ctx.Cancel(); };
}

void PrintJobs::CancelPrintJob() {
  std::lock_guard<std::mutex> lock(printMu);
  // The flag stays set until the next begin or end, so PrintPDF still sees the cancel after the
  // backend has returned. A cancel with no job open has no lasting effect: isPrintCancelled
  // ignores it and BeginPrintJob clears it.
  printCancel = true;
  if (printCancelFn) printCancelFn();
}

void PrintJobs::EndPrintJob() {
  std::lock_guard<std::mutex> lock(printMu);
  printJobActive = false;
  printCancel = false;
  // The context is ended after a normal finish too, so whoever still holds a copy is told that the
  // job is over.
  if (printCancelFn) {
    printCancelFn();
    printCancelFn = nullptr;
  }
  printCtx = CancelContext();
}

CancelContext PrintJobs::printContext() const {
  std::lock_guard<std::mutex> lock(printMu);
  return printJobActive ? printCtx : CancelContext();
}

bool PrintJobs::isPrintCancelled() const {
  std::lock_guard<std::mutex> lock(printMu);
  if (!printJobActive) return false;
  return printCancel || printCtx.Done();
}

Status PrintJobs::PrintPDF(const std::string& path, const std::string& printer,
                           const PrintEventSink& emit, int copies) {
  Result<std::string> absolute = AbsolutePrintPath(path);
  if (!absolute) return absolute.error();
  const std::string& abs = *absolute;
  if (!isFile(abs)) return Error(ErrorKind::kNotFound, "인쇄할 파일을 찾을 수 없습니다");
  if (!hasPdfExtension(abs)) return Error(ErrorKind::kNotPdf, "PDF 파일만 인쇄할 수 있습니다");
  if (Status st = CheckPrintCopies(copies); !st) return st;
  if (isPrintCancelled()) return PrintCancelled();

  // A failed count does not stop the print; the total merely falls back to 1 page per copy.
  auto counted = countPages(abs);
  int total = (counted && *counted >= 1) ? *counted : 1;
  // Matches the backend, which counts the sheets of every copy: 4 pages printed 3 times make a
  // total of 12.
  total *= copies;

  auto send = [&emit](const std::string& phase, int current, int total,
                      const std::string& message) {
    if (emit) emit("print:progress", printProgressPayload(phase, current, total, message));
  };
  // Same text as spoolMessage gives for a queued job at 0 pages, so a first report of that state
  // is not sent twice.
  std::string lastMessage = Format("프린터로 전송 중… (0/%d)", {total});
  send("spool", 0, total, lastMessage);

  // Each change the service reports becomes one "spool" event with the real
  // page count; repeats of the same line are not sent again.
  JobProgressFn onProgress = [&](const JobProgress& p) {
    // The backend may count past this total, for instance when the page count above fell back to
    // 1.
    int current = std::clamp(p.pagesCompleted, 0, total);
    std::string message = spoolMessage(p.state, current, total);
    if (message == lastMessage) return;
    lastMessage = message;
    send("spool", current, total, message);
  };

  Status printed = backend_->printFileContext(printContext(), abs, printer, onProgress, copies);
  if (!printed) {
    // A cancel wins over whatever error came back, so the user is not shown a failure that
    // followed from their own cancel.
    if (isPrintCancelled() || printed.error().Is(ErrorKind::kCancelled)) return PrintCancelled();
    return printed.error();
  }
  // A cancel that arrived too late to stop the service is still reported as cancelled, and no
  // "done" event goes out.
  if (isPrintCancelled()) return PrintCancelled();
  send("done", total, total, Format("인쇄 요청 완료 (%d페이지)", {total}));
  return Status::Ok();
}

Result<int> GetPDFPageCount(const std::string& path) {
  std::string trimmed = TrimSpace(path);
  if (trimmed.empty()) return Error("파일 경로가 없습니다");
  if (!isFile(trimmed)) return Error(ErrorKind::kNotFound, "PDF 파일을 찾을 수 없습니다");
  auto n = countPages(trimmed);
  if (!n) return Errorf("페이지 수를 확인하지 못했습니다: %w", {n.error()});
  return *n;
}

}  // namespace quarvel
