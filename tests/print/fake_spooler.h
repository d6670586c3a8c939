// A Spooler of the tests: answers from fields, records what it was asked,
// and can hold a job until its context ends.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "print/spooler.h"

namespace quarvel::testing {

class FakeSpooler : public Spooler {
 public:
  // Answers.
  Result<std::vector<std::string>> names = std::vector<std::string>{};
  Result<std::string> defaultName = std::string();
  Status settingsResult;
  Status submitResult;
  std::vector<JobProgress> progressSteps;  // reported in order during submit
  bool holdUntilCancelled = false;         // submit waits for the context to end

  // What was asked.
  std::vector<std::string> settingsOpened;
  struct Submission {
    std::string path;
    std::string printer;
    std::optional<SheetSize> sheet;
  };
  std::vector<Submission> submissions;
  CancelContext lastContext;

  Result<std::vector<std::string>> destinationNames() override { return names; }
  Result<std::string> defaultDestination() override { return defaultName; }
  Status openSettings(const std::string& printer) override {
    settingsOpened.push_back(printer);
    return settingsResult;
  }
  Status submit(const CancelContext& ctx, const std::string& absPath, const std::string& printer,
                const std::optional<SheetSize>& sheet, const JobProgressFn& progress) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      submissions.push_back({absPath, printer, sheet});
      lastContext = ctx;
    }
    for (const auto& step : progressSteps) {
      if (progress) progress(step);
    }
    if (holdUntilCancelled) {
      // Bounded, so that a fault in the code under test ends the test.
      if (!ctx.WaitFor(std::chrono::seconds(20))) return Error("held job was never cancelled");
      return Error(kPrintCancelledMessage);
    }
    return submitResult;
  }

  size_t submissionCount() {
    std::lock_guard<std::mutex> lock(mu_);
    return submissions.size();
  }

 private:
  std::mutex mu_;
};

}  // namespace quarvel::testing
