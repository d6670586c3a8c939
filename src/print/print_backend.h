// The print back end: lists printers, finds the default printer, opens a
// printer's settings and prints one PDF file as a cancellable job. It knows
// nothing of covers; every failure carries the Korean message the user sees.
// The service itself sits behind a Spooler (CUPS in the program).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "print/cancel_context.h"
#include "print/printer.h"
#include "print/spooler.h"

namespace quarvel {

// The file to print as an absolute, normalised path: the given path trimmed
// at both ends; an error with the user's message when it is empty or cannot
// be made absolute.
Result<std::string> AbsolutePrintPath(const std::string& path);

class PrintBackend {
 public:
  explicit PrintBackend(std::shared_ptr<Spooler> spooler);

  Result<std::vector<Printer>> listPrinters();
  // "" with no error: no default printer is set.
  Result<std::string> defaultPrinterName();
  // Opens the settings of `printer` (blank: the default printer).
  Status openPreferences(const std::string& printer);
  // Prints `path` on `printer` (blank: the default printer) with the PDF's
  // own sheet size, bound to `ctx`: ending it removes the job and gives
  // "인쇄가 취소되었습니다". Never changes or deletes the file.
  Status printFileContext(const CancelContext& ctx, const std::string& path,
                          const std::string& printer, const JobProgressFn& progress = {});

 private:
  std::shared_ptr<Spooler> spooler_;
};

// The size of the first page of a PDF as it is shown (media box, turned by
// its rotation), in points.
Result<SheetSize> pdfSheetSize(const std::string& path);

}  // namespace quarvel
