// Print jobs of the interface: one cancellable job at a time, opened by
// BeginPrintJob, cancelled from another call by CancelPrintJob and closed by
// EndPrintJob; PrintPDF prints inside that frame and reports its progress as
// "print:progress" events. The four job fields are guarded by printMu, which
// is held for a few instructions only, never while printing.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"
#include "core/cancel_context.h"
#include "print/print_backend.h"

namespace quarvel {

// Sends one event to the interface; empty when no interface is attached.
using PrintEventSink = std::function<void(const std::string& event, const Json& payload)>;

// The payload of one "print:progress" event: total at least 1, current
// clamped to 0..total, percent 100 for "done", current/total*50+40 for
// "spool", else current/total*100.
Json printProgressPayload(const std::string& phase, int current, int total,
                          const std::string& message);

class PrintJobs {
 public:
  explicit PrintJobs(std::shared_ptr<PrintBackend> backend);

  Result<std::vector<PrinterInfo>> ListPrinters();
  Status OpenPrinterPreferences(const std::string& printer);

  void BeginPrintJob();
  void CancelPrintJob();
  void EndPrintJob();

  // Prints the PDF at `path` on `printer` ("" = the default printer), every
  // sheet at its own size (one service job per run of one size); blocks until
  // the service is done with all jobs or one failed or the print was
  // cancelled. Every job prints `copies` times; the events count the sheets
  // over all jobs and copies.
  Status PrintPDF(const std::string& path, const std::string& printer, const PrintEventSink& emit,
                  int copies = 1);

  // The open job's context, or one that never ends when no job is open.
  CancelContext printContext() const;
  bool isPrintCancelled() const;

 private:
  std::shared_ptr<PrintBackend> backend_;

  mutable std::mutex printMu;
  bool printJobActive = false;
  bool printCancel = false;
  CancelContext printCtx;                 // never ends while no job is open
  std::function<void()> printCancelFn;    // ends printCtx
};

// The page count of a PDF file.
Result<int> GetPDFPageCount(const std::string& path);

}  // namespace quarvel
