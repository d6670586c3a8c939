/*
 * Tests the layer that turns one print request into "print:progress" events and a final Status,
 * running the real PrintBackend on top of a FakeSpooler. The fake's scripted job states pass up
 * through the back end and come out as payloads in an EventLog, which the tests compare in order.
 * BeginPrintJob, CancelPrintJob and EndPrintJob form the shared job state: a cancel counts between
 * Begin and End, and printing also works with no job open.
 */
#include "print/print_jobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "print/fake_spooler.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSpooler;
using testing::FixturePage;
using testing::ScratchDir;

// Collects "print:progress" payloads; safe from the printing thread.
class EventLog {
 public:
  // The returned function keeps a pointer to this log, so the log has to outlive the print call
  // that uses it.
  PrintEventSink sink() {
    return [this](const std::string& event, const Json& payload) {
      std::lock_guard<std::mutex> lock(mu_);
      EXPECT_EQ(event, "print:progress");
      events_.push_back(payload);
    };
  }
  // Returns a copy made under the lock, so a test can walk the events while the printing thread
  // may still add more.
  std::vector<Json> events() {
    std::lock_guard<std::mutex> lock(mu_);
    return events_;
  }

 private:
  std::mutex mu_;
  std::vector<Json> events_;
};

// The fake is created first and shared with the back end, so a test can script it, and inspect it
// afterwards, through the same pointer.
struct Jobs {
  std::shared_ptr<FakeSpooler> spooler = std::make_shared<FakeSpooler>();
  PrintJobs jobs{std::make_shared<PrintBackend>(spooler, 1ms)};
};

// The three pages are alike, so the file goes out as one submission with a total of 3.
std::string threePageCover(const ScratchDir& dir, const std::string& name = "cover.pdf") {
  std::string path = dir.File(name);
  testing::WriteFixturePdf(path, {FixturePage{}, FixturePage{}, FixturePage{}});
  return path;
}

// For "spool" the percent is 40 + current / total * 50, so 1 of 4 gives 52.5 and a full count
// stops at 90. "done" is 100 whatever the count, and another phase gets the plain share, 25 for 1
// of 4. The total is raised to at least 1 before current is limited to 0..total: -2 of 0 becomes 0
// of 1, which also avoids a division by zero.
TEST(PrintProgressPayload, PercentAndClamping) {
  struct Case {
    std::string phase;
    int current, total;
    int expCurrent, expTotal;
    double percent;
  };
  const std::vector<Case> cases = {
      {"spool", 0, 3, 0, 3, 40},  {"done", 3, 3, 3, 3, 100}, {"spool", 5, 3, 3, 3, 90},
      {"spool", -2, 0, 0, 1, 40}, {"spool", 1, 4, 1, 4, 52.5}, {"other", 1, 4, 1, 4, 25},
      {"done", 0, 2, 0, 2, 100},
  };
  for (const auto& c : cases) {
    Json p = printProgressPayload(c.phase, c.current, c.total, "m");
    // Catches an additional key, which the lookups below would not notice.
    EXPECT_EQ(p.size(), 5u);
    EXPECT_EQ(p["phase"], c.phase);
    EXPECT_EQ(p["current"], c.expCurrent) << c.phase << c.current;
    EXPECT_EQ(p["total"], c.expTotal);
    EXPECT_EQ(p["message"], "m");
    EXPECT_DOUBLE_EQ(p["percent"].get<double>(), c.percent) << c.phase << c.current;
  }
}

TEST(PrintPDF, ChecksThePathBeforeAnything) {
  Jobs j;
  ScratchDir dir;
  std::ofstream(dir.File("notes.pdf.txt")) << "x";
  std::ofstream(dir.File("noextension")) << "x";
  // A folder with the right extension: the name alone must not be enough to pass.
  std::filesystem::create_directory(dir.File("folder.pdf"));
  struct Case {
    std::string path;
    std::string message;
    ErrorKind kind;
  };
  // Just the last extension counts, so "notes.pdf.txt" is refused as not a PDF although ".pdf"
  // occurs in its name.
  const std::vector<Case> cases = {
      {" ", "인쇄할 파일 경로가 없습니다", ErrorKind::kFailed},
      {dir.File("missing.pdf"), "인쇄할 파일을 찾을 수 없습니다", ErrorKind::kNotFound},
      {dir.File("folder.pdf"), "인쇄할 파일을 찾을 수 없습니다", ErrorKind::kNotFound},
      {dir.File("notes.pdf.txt"), "PDF 파일만 인쇄할 수 있습니다", ErrorKind::kNotPdf},
      {dir.File("noextension"), "PDF 파일만 인쇄할 수 있습니다", ErrorKind::kNotPdf},
  };
  EventLog log;
  for (const auto& c : cases) {
    Status st = j.jobs.PrintPDF(c.path, "A", log.sink());
    ASSERT_FALSE(st) << c.path;
    EXPECT_EQ(st.error().message(), c.message) << c.path;
    EXPECT_EQ(st.error().kind(), c.kind) << c.path;
  }
  // The log is shared by the whole loop, so this one check covers every refused path.
  EXPECT_TRUE(log.events().empty());
  EXPECT_EQ(j.spooler->submissionCount(), 0u);
}

TEST(PrintPDF, ThreePageCoverSendsSpoolThenDone) {
  Jobs j;
  ScratchDir dir;
  // Capital extension is a PDF too.
  std::string path = threePageCover(dir, "COVER.PDF");
  EventLog log;
  j.jobs.BeginPrintJob();
  ASSERT_TRUE(j.jobs.PrintPDF(path, " Laser ", log.sink()));
  j.jobs.EndPrintJob();

  auto events = log.events();
  // With no script the fake reports Completed at the first query, so nothing comes between the
  // opening event and the final one.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], printProgressPayload("spool", 0, 3, "프린터로 전송 중… (0/3)"));
  EXPECT_DOUBLE_EQ(events[0]["percent"].get<double>(), 40);
  EXPECT_EQ(events[1], printProgressPayload("done", 3, 3, "인쇄 요청 완료 (3페이지)"));
  EXPECT_DOUBLE_EQ(events[1]["percent"].get<double>(), 100);
  ASSERT_EQ(j.spooler->submissionCount(), 1u);
  EXPECT_EQ(j.spooler->submissions[0].printer, "Laser");
}

TEST(PrintPDF, CopiesGoWithEveryJobAndCountInTheProgress) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  // The service reports the sheets of both copies before it completes.
  j.spooler->progressSteps = {JobStatus{JobStatus::State::Processing, 4, ""},
                              JobStatus{JobStatus::State::Processing, 6, ""}};
  EventLog log;
  j.jobs.BeginPrintJob();
  ASSERT_TRUE(j.jobs.PrintPDF(path, "Laser", log.sink(), 2));
  // Copies are passed on as a number with a single job; the file is not queued twice.
  ASSERT_EQ(j.spooler->submissionCount(), 1u);
  EXPECT_EQ(j.spooler->submissions[0].copies, 2);
  auto events = log.events();
  // Guards the access to events[1]. The exact count is left open, and the first, second and last
  // events are checked.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), printProgressPayload("spool", 0, 6, "프린터로 전송 중… (0/6)"));
  EXPECT_EQ(events[1]["current"], 4);
  EXPECT_EQ(events.back(), printProgressPayload("done", 6, 6, "인쇄 요청 완료 (6페이지)"));

  // Counts outside 1 to 999 are refused before anything is sent.
  for (int copies : {0, -1, 1000}) {
    EventLog refused;
    Status st = j.jobs.PrintPDF(path, "Laser", refused.sink(), copies);
    ASSERT_FALSE(st) << copies;
    EXPECT_EQ(st.error().message(), "인쇄 매수는 1~999장이어야 합니다 (" + std::to_string(copies) + ")");
    EXPECT_TRUE(refused.events().empty());
  }
  j.jobs.EndPrintJob();
  // Still the one job from the accepted call, so none of the three refused counts reached the
  // spooler.
  EXPECT_EQ(j.spooler->submissionCount(), 1u);
}

TEST(PrintPDF, ServiceProgressBecomesSpoolEventsWithTheRealCount) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  using S = JobStatus::State;
  // The six steps give four events: the first repeats the opening text, the second 1 repeats the
  // one before it, and 7 is shown as 3. With the opening event and the final "done" that makes the
  // six messages expected below.
  j.spooler->progressSteps = {
      {S::Queued, 0},     // the same as the first event: not sent again
      {S::Stopped, 0},    {S::Processing, 0}, {S::Processing, 1},
      {S::Processing, 1}, // no change: not sent again
      {S::Processing, 7}, // more than the total: clamped
  };
  EventLog log;
  ASSERT_TRUE(j.jobs.PrintPDF(path, "A", log.sink()));
  auto events = log.events();
  std::vector<std::string> messages;
  for (const auto& e : events) messages.push_back(e["message"].get<std::string>());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "프린터로 전송 중… (0/3)", "프린터가 멈춰 있어 대기 중입니다… (0/3)",
                          "인쇄 중… (0/3)", "인쇄 중… (1/3)", "인쇄 중… (3/3)",
                          "인쇄 요청 완료 (3페이지)"}));
  EXPECT_EQ(events[3]["current"], 1);
  // The third of the pages printed so far gives about 56.67.
  EXPECT_DOUBLE_EQ(events[3]["percent"].get<double>(), 1.0 / 3 * 50 + 40);
  EXPECT_EQ(events.back()["phase"], "done");
  // Stops before the last event, which is the "done" checked above.
  for (size_t i = 0; i + 1 < events.size(); ++i) EXPECT_EQ(events[i]["phase"], "spool");
}

TEST(PrintPDF, UnreadablePageCountStillPrintsAsOnePage) {
  Jobs j;
  ScratchDir dir;
  std::string path = dir.File("broken.pdf");
  // The extension passes the path check but the content has no countable pages. The total then
  // falls back to 1 and the job is still sent.
  std::ofstream(path) << "%PDF-1.4 broken";
  EventLog log;
  ASSERT_TRUE(j.jobs.PrintPDF(path, "A", log.sink()));
  auto events = log.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["total"], 1);
  EXPECT_EQ(events[1]["message"], "인쇄 요청 완료 (1페이지)");
}

TEST(PrintPDF, BackEndErrorsPassUnchangedAndCancelTextsAreOne) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  EventLog log;
  // The refusal comes from the fake's queueJob; the expected text is the one the back end builds,
  // with no further prefix from this layer.
  j.spooler->submitResult = Error("프린터를 찾을 수 없습니다");
  Status st = j.jobs.PrintPDF(path, "Gone", log.sink());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "프린터 \"Gone\"로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다");

  // A cancel is known by its kind, however the back end words it; a failure
  // that merely mentions "취소" stays a failure.
  j.spooler->submitResult = Error(ErrorKind::kCancelled, "관리자가 작업을 멈춤");
  Status cancelled = j.jobs.PrintPDF(path, "A", log.sink());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "인쇄가 취소되었습니다");
  EXPECT_EQ(cancelled.error().kind(), ErrorKind::kCancelled);
  // The log has served both calls so far, so neither the failure nor the cancel may have announced
  // a finished job.
  for (const auto& e : log.events()) EXPECT_NE(e["phase"], "done");

  // This text begins with the word for cancelling but carries the ordinary kind, so matching on
  // words would misreport it as a cancel.
  j.spooler->submitResult = Error("취소 단추가 고장난 프린터입니다");
  Status failed = j.jobs.PrintPDF(path, "A", log.sink());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "프린터 \"A\"로 인쇄하지 못했습니다: 취소 단추가 고장난 프린터입니다");
  EXPECT_EQ(failed.error().kind(), ErrorKind::kFailed);
}

TEST(PrintJobState, CancelBeforePrintingStopsAtOnceWithoutEvents) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  EventLog log;
  j.jobs.BeginPrintJob();
  // The cancel is remembered by the open job, so a PrintPDF that starts later still sees it and
  // ends before its first event.
  j.jobs.CancelPrintJob();
  EXPECT_TRUE(j.jobs.isPrintCancelled());
  Status st = j.jobs.PrintPDF(path, "A", log.sink());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "인쇄가 취소되었습니다");
  EXPECT_EQ(st.error().kind(), ErrorKind::kCancelled);
  EXPECT_TRUE(log.events().empty());
  EXPECT_EQ(j.spooler->submissionCount(), 0u);
  j.jobs.EndPrintJob();
  // Ending the job clears the cancelled state, which would otherwise stay visible after the job.
  EXPECT_FALSE(j.jobs.isPrintCancelled());
}

TEST(PrintJobState, CancelWithNoJobOpenDoesNotCancelTheNextJob) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  // With no job open there is nothing to cancel, and the request must not be kept for the job that
  // Begin opens next.
  j.jobs.CancelPrintJob();
  EXPECT_FALSE(j.jobs.isPrintCancelled());  // no job open
  j.jobs.BeginPrintJob();
  EXPECT_FALSE(j.jobs.isPrintCancelled());
  EventLog log;
  EXPECT_TRUE(j.jobs.PrintPDF(path, "A", log.sink()));
  j.jobs.EndPrintJob();
  EXPECT_EQ(log.events().back()["phase"], "done");
}

TEST(PrintJobState, CancelWhileTheServiceHoldsTheJob) {
  Jobs j;
  ScratchDir dir;
  std::string path = threePageCover(dir);
  j.spooler->holdUntilCancelled = true;
  EventLog log;
  j.jobs.BeginPrintJob();
  // The lambda uses the locals by reference, which is sound because the future is declared after
  // them and is destroyed first. The destructor of a std::async future waits for the thread, so an
  // ASSERT that leaves the test early cannot strand it; the fake gives up a held job after 20
  // seconds, which bounds that wait.
  auto printing = std::async(std::launch::async, [&] { return j.jobs.PrintPDF(path, "A", log.sink()); });
  // Wait (bounded) until the job reached the service.
  for (int i = 0; i < 400 && j.spooler->submissionCount() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(j.spooler->submissionCount(), 1u);
  // Sent from the test thread while PrintPDF is still waiting on the other one, so the cancel has
  // to cross threads.
  j.jobs.CancelPrintJob();
  ASSERT_EQ(printing.wait_for(20s), std::future_status::ready);
  Status st = printing.get();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "인쇄가 취소되었습니다");
  auto events = log.events();
  // The fake keeps giving the same default status for a held job, so repeated queries add no event
  // to the opening one.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["phase"], "spool");
  j.jobs.EndPrintJob();
}

TEST(PrintJobState, ContextsEndWithTheirJob) {
  Jobs j;
  EXPECT_FALSE(j.jobs.printContext().Done());  // no job: never ends
  j.jobs.BeginPrintJob();
  // Kept past the next Begin on purpose: a context already handed out has to learn that its job is
  // over.
  CancelContext first = j.jobs.printContext();
  EXPECT_FALSE(first.Done());
  // A second Begin without End ends the earlier context and opens a fresh one.
  j.jobs.BeginPrintJob();
  EXPECT_TRUE(first.Done());
  CancelContext second = j.jobs.printContext();
  EXPECT_FALSE(second.Done());
  // Replacing the first job ended its context, but the answer here concerns the newly opened job,
  // which nobody cancelled.
  EXPECT_FALSE(j.jobs.isPrintCancelled());
  // Ending the job ends its context: work still bound to it stops.
  j.jobs.EndPrintJob();
  EXPECT_TRUE(second.Done());
  EXPECT_FALSE(j.jobs.printContext().Done());
  // An ended job is not a cancelled one: the second context is done, yet this stays false.
  EXPECT_FALSE(j.jobs.isPrintCancelled());
}

TEST(GetPDFPageCount, CountsAndRefuses) {
  ScratchDir dir;
  std::string cover = threePageCover(dir);
  // The surrounding blanks are trimmed before the file is looked up.
  auto n = GetPDFPageCount("  " + cover + " ");
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 3);

  std::string junk = dir.File("junk.pdf");
  std::ofstream(junk) << "plain text";
  struct Case {
    std::string path;
    std::string prefix;
  };
  // Prefixes are compared because the text after the colon in the last case is the reader's own
  // detail, which this test does not fix.
  const std::vector<Case> cases = {
      {"", "파일 경로가 없습니다"},
      {dir.File("missing.pdf"), "PDF 파일을 찾을 수 없습니다"},
      {dir.path(), "PDF 파일을 찾을 수 없습니다"},
      {junk, "페이지 수를 확인하지 못했습니다: "},
  };
  for (const auto& c : cases) {
    auto r = GetPDFPageCount(c.path);
    ASSERT_FALSE(r) << c.path;
    // rfind with position 0 can match at the very start alone, so 0 means that the message begins
    // with the prefix.
    EXPECT_EQ(r.error().message().rfind(c.prefix, 0), 0u) << r.error().message();
  }
  auto r = GetPDFPageCount(junk);
  EXPECT_NE(r.error().cause(), nullptr);
  // A message longer than the bare prefix shows that some detail follows the colon.
  EXPECT_GT(r.error().message().size(), std::string("페이지 수를 확인하지 못했습니다: ").size());
}

}  // namespace
}  // namespace quarvel
