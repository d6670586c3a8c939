// The narrow interface to the system's print service (CUPS on Linux; a fake
// in tests). The print back end puts the program's rules and messages on top:
// it queues the jobs of one print and follows them through jobStatus.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/cancel_context.h"

namespace quarvel {

// Where the jobs of one print stand together, as the interface hears it.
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

// A printer as the service lists it, and whether it takes jobs now: ready
// (idle or printing), paused by its owner (jobs wait in its queue), or
// stopped by a fault or refusing jobs.
enum class DestinationState { Ready, Paused, Stopped };
struct Destination {
  std::string name;
  DestinationState state = DestinationState::Ready;

  bool operator==(const Destination&) const = default;
};

// A job the service has accepted.
struct QueuedJob {
  int id = 0;
  std::string printer;  // the destination as the service named it
};

// Where one job stands, as the service reports it.
struct JobStatus {
  enum class State { Queued, Held, Stopped, Processing, Completed, Cancelled, Aborted };
  State state = State::Queued;
  int pagesCompleted = 0;
  std::string message;  // the service's own text for an aborted job

  bool finished() const {
    return state == State::Completed || state == State::Cancelled || state == State::Aborted;
  }
};

// The cancellation text every layer reports.
extern const char* const kPrintCancelledMessage;  // "인쇄가 취소되었습니다"
// That text as an error of kind cancelled, which is how callers recognise it.
Error PrintCancelled();

class Spooler {
 public:
  virtual ~Spooler() = default;

  // Printers in the service's order, with their states.
  virtual Result<std::vector<Destination>> destinations() = 0;
  // The default printer's name, "" when none is set.
  virtual Result<std::string> defaultDestination() = 0;
  // Opens the printer's settings and returns at once.
  virtual Status openSettings(const std::string& printer) = 0;
  // Hands the PDF at `absPath` to `printer` ("" = the service's default) as
  // one job named `title` on sheets of `sheet` (unscaled; none: the service decides),
  // `copies` times (1 or more), and returns once the service holds the whole document. When `ctx` ends
  // during the upload the job is removed and the error is
  // kPrintCancelledMessage; no failure leaves a job behind.
  virtual Result<QueuedJob> queueJob(const CancelContext& ctx, const std::string& absPath,
                                     const std::string& title, const std::string& printer,
                                     const std::optional<SheetSize>& sheet, int copies) = 0;
  // The job's state now; a job the service no longer knows has completed.
  virtual Result<JobStatus> jobStatus(const QueuedJob& job) = 0;
  // Removes the job from the queue; failures are ignored.
  virtual void cancelJob(const QueuedJob& job) = 0;
};

}  // namespace quarvel
