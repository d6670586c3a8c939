// The hot folder's watcher: scans IN, takes the tickets that are ready
// (watch/ticket_scan.h) by claims (watch/claims.h) as its workers become
// free, makes each job's covers (watch/cover_job.h) and moves the ticket to
// done/ or failed/. One JSON line per job goes to `out`, Korean messages to
// `err`. At start it takes back its own machine's claims whose watcher no
// longer runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/config.h"
#include "cover/pipeline.h"
#include "platform/folder_events.h"
#include "watch/claims.h"
#include "watch/cover_job.h"
#include "watch/ticket_scan.h"

namespace quarvel {

struct WatchSettings {
  std::string in;
  std::string out;
  int workers = 0;  // 0: one per processor core
  bool once = false;
  double missingTimeoutSeconds = 600;
  double settleSeconds = 2;
  double rescanSeconds = 0.5;
};

class Watcher {
 public:
  Watcher(WatchSettings settings, const CoverSteps& steps, AppConfig config, std::ostream& out,
          std::ostream& err);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Watches until Stop(), or with `once` until no ticket is left in IN and
  // every job has ended; the running jobs are finished first. Gives 0, or 1
  // when a job of a `once` run failed.
  int Run();
  // Asks Run() to take no further ticket and end (from any thread).
  void Stop();

 private:
  struct Job {
    Claim claim;
    bool refused = false;  // not a regular file
  };
  void RecoverDeadClaims();
  // One scan: takes what is ready; gives whether tickets are still waiting in IN.
  bool Scan();
  bool SourcesReadable(const std::string& name) const;
  void Refuse(const Claim& claim);
  void Work();
  void Finish(const Claim& claim, const JobOutcome& outcome);
  void ReportOnce(const std::string& name, const std::string& message);

  WatchSettings settings_;
  WatchFolders folders_;
  ClaimOwner owner_;
  JobContext context_;
  TicketGate gate_;
  FolderEvents events_;  // wakes the scan early; the rescan finds the rest
  std::ostream& out_;
  std::ostream& err_;

  std::mutex mu_;  // guards what follows, and the two streams
  std::condition_variable wake_;  // for the workers
  std::deque<Job> queue_;
  size_t running_ = 0;
  bool stopping_ = false;
  bool anyFailed_ = false;
  std::set<std::string> reported_;
  std::vector<std::thread> workers_;
};

}  // namespace quarvel
