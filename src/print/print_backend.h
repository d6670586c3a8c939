// The print back end: lists printers, finds the default printer, opens a
// printer's settings and prints one PDF file as a cancellable job. It knows
// nothing of covers; every failure carries the Korean message the user sees.
// The service itself sits behind a Spooler (CUPS in the program).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/cancel_context.h"
#include "print/printer.h"
#include "print/spooler.h"

namespace quarvel {

// The file to print as an absolute, normalised path: the given path trimmed
// at both ends; an error with the user's message when it is empty or cannot
// be made absolute.
Result<std::string> AbsolutePrintPath(const std::string& path);

// The most copies one print asks for, and the refusal of any other count
// than 1 to that.
inline constexpr int kMaxPrintCopies = 999;
Status CheckPrintCopies(int copies);

class PrintBackend {
 public:
  // `poll`: how often the jobs of a print are asked where they stand.
  explicit PrintBackend(std::shared_ptr<Spooler> spooler,
                        std::chrono::milliseconds poll = std::chrono::milliseconds(200));

  Result<std::vector<Printer>> listPrinters();
  // "" with no error: no default printer is set.
  Result<std::string> defaultPrinterName();
  // Opens the settings of `printer` (blank: the default printer).
  Status openPreferences(const std::string& printer);
  // Prints `path` on `printer` (blank: the default printer), every sheet at
  // its own size: one job per run of consecutive sheets of one size (each run
  // a temporary PDF of its pages when there are several), all queued in
  // order, then followed as one (progress counts the pages over all jobs).
  // Bound to `ctx`: ending it removes every job not finished and gives
  // "인쇄가 취소되었습니다". Temporary files are removed on every way out;
  // the file itself is never changed or deleted. Each job prints `copies`
  // times (1 to kMaxPrintCopies; others are refused before anything is sent).
  Status printFileContext(const CancelContext& ctx, const std::string& path,
                          const std::string& printer, const JobProgressFn& progress = {},
                          int copies = 1);

 private:
  std::shared_ptr<Spooler> spooler_;
  std::chrono::milliseconds poll_;
};

}  // namespace quarvel
