/*
 * Sees the queued jobs of one print through to their end by polling the spooler. followJobs walks
 * the list with a single index: jobs before it have completed, and jobs from it on are cancelled
 * if the print has to stop. Cancellation, a failed query and a job that ended badly all leave
 * through one helper, which cancels the rest and hands back the error.
 */
#include "print/job_group.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "core/format.h"

namespace quarvel {

namespace {

// Completed, Cancelled and Aborted never get here from followJobs, which deals with them before it
// builds a progress record.
JobProgress::State progressState(JobStatus::State s) {
  switch (s) {
    case JobStatus::State::Held:
      return JobProgress::State::Held;
    case JobStatus::State::Stopped:
      return JobProgress::State::Stopped;
    case JobStatus::State::Processing:
      return JobProgress::State::Processing;
    default:
      return JobProgress::State::Queued;
  }
}

}  // namespace

void cancelJobs(Spooler& spooler, const std::vector<GroupJob>& jobs) {
  for (const auto& j : jobs) spooler.cancelJob(j.job);
}

Status followJobs(Spooler& spooler, const CancelContext& ctx, const std::vector<GroupJob>& jobs,
                  const JobProgressFn& progress, std::chrono::milliseconds poll) {
  // The service prints a queue's jobs in order, so only the first job not
  // finished is asked each time: one question per round however many runs.
  size_t current = 0;
  long long pagesBefore = 0;  // pages of the jobs already completed
  auto stopAll = [&](size_t from, Error e) -> Status {
    for (size_t i = from; i < jobs.size(); ++i) spooler.cancelJob(jobs[i].job);
    return e;
  };

  std::optional<JobProgress> last;
  while (current < jobs.size()) {
    if (ctx.Done()) return stopAll(current, PrintCancelled());
    const GroupJob& job = jobs[current];
    auto s = spooler.jobStatus(job.job);
    if (!s) return stopAll(current, s.error());
    // Keeps an odd report within the job: 5 pages reported for a 3-page job count as 3. With an
    // unknown page count only negative reports are corrected.
    const int ceiling = job.pages > 0 ? job.pages : INT_MAX;
    const int pagesNow = std::clamp(s->pagesCompleted, 0, ceiling);
    switch (s->state) {
      case JobStatus::State::Completed:
        // Uses the job's own count, since polling can miss its last pages. After a 3-page job, a
        // second job reporting 1 page gives 4.
        pagesBefore += job.pages > 0 ? job.pages : pagesNow;
        ++current;
        // Skips both the report and the wait, so the next job is asked at once. The last
        // completion therefore sends no progress; the caller learns of it from the returned
        // status.
        continue;
      case JobStatus::State::Cancelled:
        // Starts one further on, because the current job has already ended at the service.
        return stopAll(current + 1, PrintCancelled());
      case JobStatus::State::Aborted:
        if (s->message.empty()) return stopAll(current + 1, Error("인쇄 작업이 중단되었습니다"));
        return stopAll(current + 1, Errorf("인쇄 작업이 중단되었습니다: %s", {s->message}));
      default:
        break;
    }
    JobProgress now;
    now.state = progressState(s->state);
    now.pagesCompleted = static_cast<int>(std::min<long long>(pagesBefore + pagesNow, INT_MAX));
    if (progress && (!last || !(*last == now))) progress(now);
    last = now;
    if (ctx.WaitFor(poll)) return stopAll(current, PrintCancelled());
  }
  return Status::Ok();
}

}  // namespace quarvel
