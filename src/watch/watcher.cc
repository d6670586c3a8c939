/*
 * Turns tickets dropped in a folder into jobs for a pool of threads. Run() first deals with the
 * claims a dead process left, then starts the workers and alternates Scan() with a wait on the
 * folder events. Scan() claims tickets and puts them in queue_, Work() takes them out and runs
 * them, and Finish() moves the ticket and reports. The queue, the counters, the stop flag and both
 * streams are shared under mu_, while gate_ needs no lock because just the thread in Run() uses
 * it.
 */
#include "watch/watcher.h"

#include <unistd.h>

#include <chrono>

#include "core/files.h"
#include "core/format.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "platform/host_name.h"
#include "watch/cover_placing.h"
#include "watch/ticket_request.h"

namespace quarvel {
namespace {

Error RefusalError(const std::string& path) {
  const bool link = EntryKindOf(path) == EntryKind::kLink;
  return Error(link ? "작업 파일이 심볼릭 링크여서 받지 않습니다"
                    : "작업 파일이 일반 파일이 아니어서 받지 않습니다 (FIFO, 장치 또는 폴더)");
}

}  // namespace

// settings_ is declared before the members that read it, so it is already filled here, while
// `settings` has been moved from. `steps` is kept as a pointer and must outlive the watcher.
Watcher::Watcher(WatchSettings settings, const CoverSteps& steps, AppConfig config, std::ostream& out,
                 std::ostream& err)
    : settings_(std::move(settings)),
      folders_(settings_.in),
      owner_{ThisHostName(), ::getpid()},
      gate_(settings_.settleSeconds, settings_.missingTimeoutSeconds),
      events_(settings_.in),
      out_(out),
      err_(err) {
  context_.steps = &steps;
  context_.folders = &folders_;
  context_.out = settings_.out;
  context_.config = std::move(config);
}

Watcher::~Watcher() {
  Stop();
  for (std::thread& t : workers_) {
    if (t.joinable()) t.join();
  }
}

void Watcher::Stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    wake_.notify_all();
  }
  // Run() sleeps on the folder events and not on wake_, so it needs a wake of its own.
  events_.Wake();
}

int Watcher::Run() {
  if (Status st = folders_.Make(); !st) {
    std::lock_guard lock(mu_);
    err_ << "quarvel: 작업 폴더를 준비하지 못했습니다: " << st.error().message() << "\n";
    return 1;
  }
  RecoverDeadClaims();
  int count = settings_.workers > 0 ? settings_.workers
                                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
  const auto rescan = std::chrono::milliseconds(static_cast<int64_t>(settings_.rescanSeconds * 1000));
  for (;;) {
    const bool waiting = Scan();
    {
      std::lock_guard lock(mu_);
      if (stopping_) break;
      if (settings_.once && !waiting && queue_.empty() && running_ == 0) break;
    }
    // Until something arrives in IN, a job ends, a stop, or the rescan is due.
    for (const std::string& name : events_.Wait(rescan)) gate_.NoteFinished(name);
  }
  {
    // The jobs taken are finished; the workers end once the queue is empty.
    std::lock_guard lock(mu_);
    // A `once` run gets here without Stop(), so without this flag the workers would wait forever
    // and the joins below would hang.
    stopping_ = true;
    wake_.notify_all();
  }
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  std::lock_guard lock(mu_);
  return settings_.once && anyFailed_ ? 1 : 0;
}

void Watcher::RecoverDeadClaims() {
  for (const Claim& dead : DeadClaimsOf(folders_, owner_.host, IsProcessAlive)) {
    auto mine = TakeOverClaim(folders_, dead, owner_);
    if (!mine || !*mine) continue;  // another watcher of this machine took it over
    const Claim& claim = **mine;
    // The job folder's path follows the claim's name, so the dead watcher's folder is moved to the
    // new name before ReadComposed() looks for finished covers there.
    const std::string jobFolder = JobFolder(settings_.out, claim.name());
    (void)MoveJobFolder(JobFolder(settings_.out, dead.name()), jobFolder);
    if (ReadComposed(jobFolder)) {
      // Its covers were all made: only placing them is left.
      std::lock_guard lock(mu_);
      queue_.push_back(Job{claim});
      continue;
    }
    RemoveTreeQuietly(jobFolder);
    auto back = ReturnClaim(folders_, claim);
    std::lock_guard lock(mu_);
    if (back) {
      gate_.NoteFinished(BaseName(*back));  // complete: no settle time
      err_ << "중단된 작업을 다시 받습니다: " << claim.ticket << "\n";
    } else {
      err_ << "quarvel: " << back.error().message() << "\n";
    }
  }
}

bool Watcher::SourcesReadable(const std::string& name) const {
  auto params = ReadTicketRequest(JoinPath(folders_.in, name), name, folders_.in, context_.config);
  if (!params) return true;  // taken, to fail with its reason
  for (const std::string& file : RequestSourceFiles(*params)) {
    if (!OpenRegularFile(file)) return false;
  }
  return true;
}

bool Watcher::Scan() {
  const std::vector<TicketEntry> tickets = ListTickets(folders_.in);
  gate_.Forget(tickets);
  const ScanTime now = ScanTime::Now();
  bool waiting = false;
  for (const TicketEntry& entry : tickets) {
    {
      std::lock_guard lock(mu_);
      if (stopping_) return false;
      if (reported_.count(entry.name)) continue;  // cannot be taken; said once
      // Taken only for a free worker, so that other watchers get the rest.
      if (queue_.size() + running_ >= workers_.size()) {
        waiting = true;
        continue;
      }
    }
    const auto verdict =
        gate_.Judge(entry, now, [this](const std::string& name) { return SourcesReadable(name); });
    if (verdict != TicketGate::Verdict::kTake) {
      waiting = true;
      continue;
    }
    auto claim = TakeClaim(folders_, entry.name, owner_);
    // Not counted as waiting: a `once` run may end with this ticket still in IN, and gives 1
    // because ReportOnce() sets anyFailed_.
    if (!claim) {
      ReportOnce(entry.name, claim.error().message());
      continue;
    }
    if (!*claim) continue;  // another watcher took it
    // Refused only after the claim, so that of several watchers just the one that took the entry
    // reports it.
    if (!entry.regular) {
      Refuse(**claim);
      continue;
    }
    std::lock_guard lock(mu_);
    queue_.push_back(Job{**claim});
    wake_.notify_all();
  }
  return waiting;
}

void Watcher::Refuse(const Claim& claim) {
  JobOutcome outcome;
  outcome.error = RefusalError(claim.path);
  Finish(claim, outcome);
}

void Watcher::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Raised under the same lock as the pop; otherwise Scan() could count this worker as free
      // and claim one ticket too many.
      ++running_;
    }
    // No lock is held here: Finish() locks mu_ itself, and one thread must not lock a std::mutex
    // twice.
    Finish(job.claim, RunCoverJob(context_, job.claim));
    {
      std::lock_guard lock(mu_);
      --running_;
    }
    events_.Wake();  // a worker is free for the next ticket
  }
}

void Watcher::Finish(const Claim& claim, const JobOutcome& outcome) {
  auto moved = outcome.ok
                   ? FinishClaim(claim, folders_.done, kResultSuffix, ResultReport(claim.ticket, outcome))
                   : FinishClaim(claim, folders_.failed, kErrorSuffix, ErrorReport(outcome.error));
  Json line{{"ticket", claim.ticket}, {"result", outcome.ok ? "done" : "failed"},
            {"seconds", outcome.seconds}};
  if (outcome.ok) {
    line["covers"] = outcome.covers;
    line["sheets"] = outcome.sheets;
  } else {
    line["error"] = outcome.error.message();
    line["kind"] = ErrorKindName(outcome.error.kind());
  }
  // The folder stays when the ticket could not be moved.
  if (moved && !outcome.jobFolder.empty()) RemoveTreeQuietly(outcome.jobFolder);
  std::lock_guard lock(mu_);
  if (!outcome.ok) anyFailed_ = true;
  out_ << line.dump() << std::endl;
  if (!outcome.ok) err_ << "작업 실패: " << claim.ticket << ": " << outcome.error.message() << "\n";
  if (!moved) err_ << "quarvel: " << moved.error().message() << "\n";
}

void Watcher::ReportOnce(const std::string& name, const std::string& message) {
  std::lock_guard lock(mu_);
  // The set also makes Scan() pass over the name from now on; nothing takes it out again, so this
  // watcher does not retry the ticket.
  if (!reported_.insert(name).second) return;
  anyFailed_ = true;
  err_ << "quarvel: " << message << "\n";
}

}  // namespace quarvel
