// One job of the hot folder: the claimed ticket made into its cover(s) by
// the cover pipeline (the steps MakeCoverQuiet runs), written into the job's
// folder in OUT and then placed there (watch/cover_placing.h).
#pragma once

#include <string>
#include <vector>

#include "app/config.h"
#include "core/error.h"
#include "cover/pipeline.h"
#include "watch/claims.h"

namespace quarvel {

struct JobOutcome {
  bool ok = false;
  std::vector<std::string> covers;  // paths in OUT
  size_t sheets = 0;
  double seconds = 0;
  Error error;  // when !ok
  // The job folder, kept with its notes until the ticket has moved on (a
  // watcher killed before that finds the covers placed and places none again).
  std::string jobFolder;
};

struct JobContext {
  const CoverSteps* steps = nullptr;
  const WatchFolders* folders = nullptr;
  std::string out;
  AppConfig config;
};

// Makes the job of `claim` (or, for a job taken over whose covers were all
// made, only places them). A failed job's folder is gone afterwards; a done
// one's is for the caller to remove once the ticket is in done/.
JobOutcome RunCoverJob(const JobContext& context, const Claim& claim);

// The files kept beside a finished ticket: "NAME.result.json" and
// "NAME.error.txt".
inline constexpr const char* kResultSuffix = ".result.json";
inline constexpr const char* kErrorSuffix = ".error.txt";
std::string ResultReport(const std::string& ticket, const JobOutcome& outcome);
std::string ErrorReport(const Error& error);

}  // namespace quarvel
