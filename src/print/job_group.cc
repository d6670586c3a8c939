#include "print/job_group.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "core/format.h"

namespace quarvel {

namespace {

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
  const size_t n = jobs.size();
  std::vector<bool> finished(n, false);
  std::vector<int> pagesDone(n, 0);
  std::vector<JobStatus::State> states(n, JobStatus::State::Queued);
  auto stopAll = [&](Error e) -> Status {
    for (size_t i = 0; i < n; ++i) {
      if (!finished[i]) spooler.cancelJob(jobs[i].job);
    }
    return e;
  };

  std::optional<JobProgress> last;
  while (true) {
    if (ctx.Done()) return stopAll(Error(kPrintCancelledMessage));
    for (size_t i = 0; i < n; ++i) {
      if (finished[i]) continue;
      auto s = spooler.jobStatus(jobs[i].job);
      if (!s) return stopAll(s.error());
      const int ceiling = jobs[i].pages > 0 ? jobs[i].pages : INT_MAX;
      pagesDone[i] = std::clamp(s->pagesCompleted, 0, ceiling);
      states[i] = s->state;
      switch (s->state) {
        case JobStatus::State::Completed:
          finished[i] = true;
          if (jobs[i].pages > 0) pagesDone[i] = jobs[i].pages;
          break;
        case JobStatus::State::Cancelled:
          finished[i] = true;
          return stopAll(Error(kPrintCancelledMessage));
        case JobStatus::State::Aborted:
          finished[i] = true;
          if (s->message.empty()) return stopAll(Error("인쇄 작업이 중단되었습니다"));
          return stopAll(Errorf("인쇄 작업이 중단되었습니다: %s", {s->message}));
        default:
          break;
      }
    }
    auto open = std::find(finished.begin(), finished.end(), false);
    if (open == finished.end()) return Status::Ok();

    JobProgress now;
    now.state = progressState(states[static_cast<size_t>(open - finished.begin())]);
    long long sum = 0;
    for (int p : pagesDone) sum += p;
    now.pagesCompleted = static_cast<int>(std::min<long long>(sum, INT_MAX));
    if (progress && (!last || !(*last == now))) progress(now);
    last = now;
    if (ctx.WaitFor(poll)) return stopAll(Error(kPrintCancelledMessage));
  }
}

}  // namespace quarvel
