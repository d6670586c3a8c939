// A Spooler of the tests: answers from fields, records what it was asked
// (also the sheet sizes of each file queued, read while it exists), plays
// each job through scripted states, and can hold jobs until they are
// cancelled.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "print/sheet_runs.h"
#include "print/spooler.h"

namespace quarvel::testing {

class FakeSpooler : public Spooler {
 public:
  // Answers.
  Result<std::vector<std::string>> names = std::vector<std::string>{};
  std::map<std::string, DestinationState> states;  // by name; others are ready
  Result<std::string> defaultName = std::string();
  Status settingsResult;
  // The answer of queueJob for the jobs from number submitFailsFrom (0-based) on.
  Status submitResult;
  size_t submitFailsFrom = 0;
  // The states each job reports in turn before it completes; a job number
  // in jobScripts has a list of its own.
  std::vector<JobStatus> progressSteps;
  std::map<size_t, std::vector<JobStatus>> jobScripts;
  bool holdUntilCancelled = false;  // jobs stay queued until cancelled

  // What was asked.
  std::vector<std::string> settingsOpened;
  struct Submission {
    std::string path;
    std::string title;
    std::string printer;
    std::optional<SheetSize> sheet;
    int copies = 1;
    std::vector<std::optional<SheetSize>> pageSizes;  // of the file when it was queued
  };
  std::vector<Submission> submissions;
  std::vector<int> cancelledJobs;  // job ids, in the order cancelled
  CancelContext lastContext;

  Result<std::vector<Destination>> destinations() override {
    if (!names) return names.error();
    std::vector<Destination> out;
    for (const std::string& name : *names) {
      auto state = states.find(name);
      out.push_back(Destination{name, state != states.end() ? state->second : DestinationState::Ready});
    }
    return out;
  }
  Result<std::string> defaultDestination() override { return defaultName; }
  Status openSettings(const std::string& printer) override {
    settingsOpened.push_back(printer);
    return settingsResult;
  }
  Result<QueuedJob> queueJob(const CancelContext& ctx, const std::string& absPath,
                             const std::string& title, const std::string& printer,
                             const std::optional<SheetSize>& sheet, int copies) override {
    auto sizes = pdfSheetSizes(absPath);
    std::lock_guard<std::mutex> lock(mu_);
    lastContext = ctx;
    if (!submitResult && submissions.size() >= submitFailsFrom) return submitResult.error();
    submissions.push_back({absPath, title, printer, sheet, copies,
                           sizes ? *sizes : std::vector<std::optional<SheetSize>>{}});
    const int id = static_cast<int>(submissions.size());
    jobs_[id] = Job{};
    return QueuedJob{id, printer};
  }
  Result<JobStatus> jobStatus(const QueuedJob& job) override {
    std::lock_guard<std::mutex> lock(mu_);
    Job& j = jobs_[job.id];
    if (j.cancelled) return JobStatus{JobStatus::State::Cancelled, 0, ""};
    if (holdUntilCancelled) {
      // Bounded, so that a fault in the code under test ends the test.
      if (std::chrono::steady_clock::now() - j.queuedAt > std::chrono::seconds(20)) {
        return JobStatus{JobStatus::State::Aborted, 0, "held job was never cancelled"};
      }
      return JobStatus{};
    }
    const size_t index = static_cast<size_t>(job.id - 1);
    auto own = jobScripts.find(index);
    const std::vector<JobStatus>& script = own != jobScripts.end() ? own->second : progressSteps;
    if (j.step < script.size()) return script[j.step++];
    return JobStatus{JobStatus::State::Completed, 0, ""};
  }
  void cancelJob(const QueuedJob& job) override {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_[job.id].cancelled = true;
    cancelledJobs.push_back(job.id);
  }

  size_t submissionCount() {
    std::lock_guard<std::mutex> lock(mu_);
    return submissions.size();
  }
  std::vector<int> cancelled() {
    std::lock_guard<std::mutex> lock(mu_);
    return cancelledJobs;
  }

 private:
  struct Job {
    size_t step = 0;
    bool cancelled = false;
    std::chrono::steady_clock::time_point queuedAt = std::chrono::steady_clock::now();
  };
  std::mutex mu_;
  std::map<int, Job> jobs_;
};

}  // namespace quarvel::testing
