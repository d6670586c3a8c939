// The jobs of one print (one per run of sheets of one size), followed and
// cancelled together: one progress over all of them, and a cancel, a failed
// or a cancelled job removes every job that has not finished.
#pragma once

#include <chrono>
#include <vector>

#include "core/error.h"
#include "core/cancel_context.h"
#include "print/spooler.h"

namespace quarvel {

struct GroupJob {
  QueuedJob job;
  int pages = 0;  // sheets of the job; 0 when unknown (then as the service counts)
};

// Follows `jobs` (in print order, as the service prints them) until every
// one has completed, asking the service about the first job not completed
// every `poll`. `progress` (may be empty) hears each change of the whole:
// the pages completed over all jobs (a completed job counts all its pages)
// and the state of that first job. When `ctx` ends, a job is cancelled by
// the service or aborted, or the service cannot be asked, every job not
// completed is cancelled; the error is then
// kPrintCancelledMessage, "인쇄 작업이 중단되었습니다[: the service's text]"
// or the service's error.
Status followJobs(Spooler& spooler, const CancelContext& ctx, const std::vector<GroupJob>& jobs,
                  const JobProgressFn& progress, std::chrono::milliseconds poll);

// Cancels every job of the list; used when a print stops before it is followed.
void cancelJobs(Spooler& spooler, const std::vector<GroupJob>& jobs);

}  // namespace quarvel
