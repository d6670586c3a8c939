/*
 * Runs one claimed ticket in two stages: covers are composed into a job folder and noted there,
 * then placed in OUT. The note divides the stages, so a job whose note can be read skips composing
 * and only has its covers placed. Failures of either stage come back inside the outcome, together
 * with the time spent.
 */
#include "watch/cover_job.h"

#include <chrono>

#include "app/crash_log.h"
#include "core/files.h"
#include "core/json_fields.h"
#include "cover/cover_set.h"
#include "watch/cover_placing.h"
#include "watch/ticket_request.h"

namespace quarvel {
namespace {

void LogStageFailure(std::string_view stage, std::string_view failure) { logCrash(stage, failure); }

// Makes the covers into the job folder and notes them there.
Result<ComposedCovers> ComposeInto(const JobContext& context, const Claim& claim,
                                   const std::string& jobFolder) {
  auto params = ReadTicketRequest(claim.path, claim.ticket, context.folders->in, context.config,
                                  PageFrontTexts());
  if (!params) return params.error();
  // Replaces the ticket's own output folder, so that unfinished covers never appear directly in
  // OUT.
  params->OutputFolder = jobFolder;
  if (Status st = MakeDirAll(jobFolder, 0755); !st) return Errorf("표지 파일 저장 실패: %w", {st.error()});
  auto made = makeCoverInternal(*context.steps, LogStageFailure, /*open=*/false, *params);
  if (!made) return made.error();
  // The names come from what the pipeline left in the folder. They are noted only after it has
  // succeeded, so a readable note stands for a finished composition.
  ComposedCovers covers{CompleteCovers(jobFolder), CompleteSets(*params)};
  if (Status st = NoteComposed(jobFolder, covers); !st) return Errorf("표지 파일 저장 실패: %w", {st.error()});
  return covers;
}

}  // namespace

JobOutcome RunCoverJob(const JobContext& context, const Claim& claim) {
  const auto began = std::chrono::steady_clock::now();
  JobOutcome outcome;
  // The folder's name includes the claim's owner, so a claim taken over under a new process id
  // looks in another folder unless the old one was moved first.
  const std::string jobFolder = JobFolder(context.out, claim.name());
  std::optional<ComposedCovers> covers = ReadComposed(jobFolder);
  if (!covers) {
    // What a killed watcher began of this job is of no use: made again.
    RemoveTreeQuietly(jobFolder);
    auto composed = ComposeInto(context, claim, jobFolder);
    if (!composed) {
      RemoveTreeQuietly(jobFolder);
      outcome.error = composed.error();
    } else {
      covers = *composed;
    }
  }
  if (covers) {
    // Set before placing, so the caller learns of the folder even when placing fails; it is not
    // removed here in that case.
    outcome.jobFolder = jobFolder;
    auto placed = PlaceCovers(jobFolder, context.out, *covers);
    if (placed) {
      outcome.ok = true;
      outcome.covers = *placed;
      outcome.sheets = covers->sheets;
    } else {
      outcome.error = placed.error();
    }
  }
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return outcome;
}

std::string ResultReport(const std::string& ticket, const JobOutcome& outcome) {
  return Json{{"ticket", ticket},
              {"covers", outcome.covers},
              {"sheets", outcome.sheets},
              {"seconds", outcome.seconds}}
      .dump(2);
}

std::string ErrorReport(const Error& error) {
  return error.message() + "\n종류: " + ErrorKindName(error.kind()) + "\n";
}

}  // namespace quarvel
