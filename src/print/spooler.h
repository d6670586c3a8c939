// The narrow interface to the system's print service (CUPS on Linux; a fake
// in tests). The print back end puts the program's rules and messages on top.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "print/cancel_context.h"

namespace quarvel {

// Where a submitted job stands, as the service reports it.
struct JobProgress {
  enum class State { Queued, Held, Stopped, Processing };
  State state = State::Queued;
  int pagesCompleted = 0;  // pages the service reports as printed so far

  bool operator==(const JobProgress&) const = default;
};
using JobProgressFn = std::function<void(const JobProgress&)>;

// The sheet size a job keeps: the PDF's own page size in points.
struct SheetSize {
  double widthPt = 0;
  double heightPt = 0;
};

// The cancellation text every layer reports.
extern const char* const kPrintCancelledMessage;  // "인쇄가 취소되었습니다"

class Spooler {
 public:
  virtual ~Spooler() = default;

  // Printer names in the service's order.
  virtual Result<std::vector<std::string>> destinationNames() = 0;
  // The default printer's name, "" when none is set.
  virtual Result<std::string> defaultDestination() = 0;
  // Opens the printer's settings and returns at once.
  virtual Status openSettings(const std::string& printer) = 0;
  // Prints the PDF at `absPath` on `printer` ("" = the service's default) on
  // sheets of `sheet` (unscaled; none: the service decides) and waits until the service has finished the
  // job. When `ctx` ends first the job is removed from the queue and the
  // error is kPrintCancelledMessage. `progress` (may be empty) hears each
  // change of the job's state.
  virtual Status submit(const CancelContext& ctx, const std::string& absPath,
                        const std::string& printer, const std::optional<SheetSize>& sheet,
                        const JobProgressFn& progress) = 0;
};

}  // namespace quarvel
