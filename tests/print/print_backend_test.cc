/*
 * Drives PrintBackend against a FakeSpooler and pins the exact texts, error kinds and printer
 * names a caller gets back. A test first sets the fake's answers, then calls the back end, then
 * compares the returned Status with what the fake recorded, so a refusal is proved both by its
 * message and by the absence of a submission. The last two tests need no spooler: they feed the
 * CUPS helper functions plain values.
 */
#include "print/print_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "print/cups_spooler.h"
#include "print/fake_spooler.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FakeSpooler;
using testing::FixturePage;
using testing::ScratchDir;

// The spooler has to stay declared before the back end, since members are initialized in that
// order and the back end takes the pointer. Both share one fake, so answers changed after
// construction still reach the back end.
struct Backend {
  std::shared_ptr<FakeSpooler> spooler = std::make_shared<FakeSpooler>();
  PrintBackend backend{spooler, std::chrono::milliseconds(1)};
};

TEST(PrintBackendList, ServiceFailuresCarryTheirMessages) {
  Backend b;
  b.spooler->names = Error("인쇄 서비스(CUPS)에 연결할 수 없습니다");
  auto list = b.backend.listPrinters();
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().message(),
            "프린터 목록을 가져오지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다");
  ASSERT_NE(list.error().cause(), nullptr);
  EXPECT_EQ(list.error().cause()->message(), "인쇄 서비스(CUPS)에 연결할 수 없습니다");

  // A failing default lookup only loses the default mark.
  b.spooler->names = std::vector<std::string>{"A", "B"};
  // Listing and asking for the default treat this error differently: the list succeeds with both
  // marks false, while defaultPrinterName fails with its own prefix in front of "x".
  b.spooler->defaultName = Error("x");
  auto plain = b.backend.listPrinters();
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (std::vector<Printer>{{"A", false}, {"B", false}}));

  auto def = b.backend.defaultPrinterName();
  ASSERT_FALSE(def);
  EXPECT_EQ(def.error().message(), "기본 프린터를 확인하지 못했습니다: x");

  // The name is trimmed to "b" and matched to the printer "B" without regard to case.
  // defaultPrinterName returns the trimmed text as the service spelled it, not the spelling in the
  // list.
  b.spooler->defaultName = std::string("  b \n");
  auto withDefault = b.backend.listPrinters();
  ASSERT_TRUE(withDefault);
  EXPECT_EQ(*withDefault, (std::vector<Printer>{{"A", false}, {"B", true}}));
  EXPECT_EQ(*b.backend.defaultPrinterName(), "b");
}

TEST(PrintBackendPreferences, NameRulesAndMessages) {
  Backend b;
  // No name and no default printer.
  Status none = b.backend.openPreferences("   ");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "설정할 프린터를 선택하세요");
  // The fake records a name before it answers, so an empty list proves that openSettings was not
  // reached.
  EXPECT_TRUE(b.spooler->settingsOpened.empty());

  // The default lookup's error is returned unchanged.
  b.spooler->defaultName = Error("cause");
  Status lookup = b.backend.openPreferences("");
  ASSERT_FALSE(lookup);
  EXPECT_EQ(lookup.error().message(), "기본 프린터를 확인하지 못했습니다: cause");

  // Blank: the default printer; a name with spaces stays one name.
  b.spooler->defaultName = std::string(" Office Laser ");
  ASSERT_TRUE(b.backend.openPreferences(""));
  ASSERT_TRUE(b.backend.openPreferences("  Front Desk Printer "));
  // Two entries for four calls so far: the two refused ones left no trace.
  EXPECT_EQ(b.spooler->settingsOpened,
            (std::vector<std::string>{"Office Laser", "Front Desk Printer"}));

  b.spooler->settingsResult = Error("no program");
  Status failed = b.backend.openPreferences("A");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "프린터 기본 설정 창을 열지 못했습니다: no program");
}

TEST(PrintBackendPrint, RefusesMissingBlankAndFolderPaths) {
  Backend b;
  ScratchDir dir;
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string missing = dir.File("nope.pdf");
  // The scratch folder exists, yet gets the same message as a missing file, so a check for mere
  // existence would not satisfy the last case.
  const std::vector<Case> cases = {
      {"  ", "인쇄할 파일 경로가 없습니다"},
      {missing, "인쇄할 파일을 찾을 수 없습니다: " + missing},
      {dir.path(), "인쇄할 파일을 찾을 수 없습니다: " + dir.path()},
  };
  for (const auto& c : cases) {
    Status st = b.backend.printFileContext(CancelContext(), c.path, "A");
    ASSERT_FALSE(st) << c.path;
    EXPECT_EQ(st.error().message(), c.message);
  }
  // A relative path is reported made absolute.
  Status rel = b.backend.printFileContext(CancelContext(), "no-such-dir/x.pdf", "A");
  ASSERT_FALSE(rel);
  EXPECT_EQ(rel.error().message(), "인쇄할 파일을 찾을 수 없습니다: " +
                                       (std::filesystem::current_path() / "no-such-dir/x.pdf")
                                           .string());
  // Covers the three cases of the loop and the relative path together.
  EXPECT_EQ(b.spooler->submissionCount(), 0u);
}

TEST(PrintBackendPrint, KeepsTheSheetSizeAndChoosesThePrinter) {
  Backend b;
  ScratchDir dir;
  const std::string pdf = dir.File("cover.pdf");
  // A 1000 x 500 page turned by 90 degrees is seen as 500 x 1000, and that is the size expected on
  // the submission below. Swapped values there would mean the rotation was ignored.
  FixturePage turned;
  turned.width = 1000;
  turned.height = 500;
  turned.rotate = 90;
  turned.hasRotate = true;
  testing::WriteFixturePdf(pdf, {turned, turned});
  // Taken before the first print, to show at the end that printing did not rewrite the user's
  // file.
  const auto before = std::filesystem::last_write_time(pdf);

  // Named printer (trimmed); the sheet is the page as shown: turned.
  ASSERT_TRUE(b.backend.printFileContext(CancelContext(), pdf, "  Laser  "));
  // Blank: the default printer.
  b.spooler->defaultName = std::string("Office");
  ASSERT_TRUE(b.backend.printFileContext(CancelContext(), pdf, ""));
  // Blank and no default: the service's own choice ("").
  b.spooler->defaultName = std::string();
  ASSERT_TRUE(b.backend.printFileContext(CancelContext(), pdf, ""));

  // One submission for each of the three calls: two pages of equal size travel as a single job.
  // The indexes below rely on this count.
  ASSERT_EQ(b.spooler->submissions.size(), 3u);
  EXPECT_EQ(b.spooler->submissions[0].printer, "Laser");
  EXPECT_EQ(b.spooler->submissions[1].printer, "Office");
  EXPECT_EQ(b.spooler->submissions[2].printer, "");
  EXPECT_EQ(b.spooler->submissions[0].path, pdf);
  ASSERT_TRUE(b.spooler->submissions[0].sheet.has_value());
  EXPECT_DOUBLE_EQ(b.spooler->submissions[0].sheet->widthPt, 500);
  EXPECT_DOUBLE_EQ(b.spooler->submissions[0].sheet->heightPt, 1000);
  EXPECT_EQ(std::filesystem::last_write_time(pdf), before);

  // A file that is not a readable PDF is still handed over, without a size.
  const std::string junk = dir.File("junk.pdf");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // print call opens the file.
  std::ofstream(junk) << "not a pdf";
  ASSERT_TRUE(b.backend.printFileContext(CancelContext(), junk, "Laser"));
  EXPECT_FALSE(b.spooler->submissions.back().sheet.has_value());
}

TEST(PrintBackendPrint, SubmissionFailuresNameThePrinterOrTheDefault) {
  Backend b;
  ScratchDir dir;
  const std::string pdf = dir.File("cover.pdf");
  testing::WriteFixturePdf(pdf, {FixturePage{}});
  // submitFailsFrom is 0 by default, so the very first job is already refused.
  b.spooler->submitResult = Error("프린터를 찾을 수 없습니다");

  // Quotes inside a printer name are put into the message as they are, without escaping.
  Status named = b.backend.printFileContext(CancelContext(), pdf, "Gone \"Printer\"");
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().message(),
            "프린터 \"Gone \"Printer\"\"로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다");
  ASSERT_NE(named.error().cause(), nullptr);

  // The blank name leads to an empty default here, so the message speaks of the default printer
  // instead of quoting an empty name.
  Status byDefault = b.backend.printFileContext(CancelContext(), pdf, " ");
  ASSERT_FALSE(byDefault);
  EXPECT_EQ(byDefault.error().message(), "기본 프린터로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다");
}

TEST(PrintBackendPrint, CancellationIsReportedWithOneText) {
  Backend b;
  ScratchDir dir;
  const std::string pdf = dir.File("cover.pdf");
  testing::WriteFixturePdf(pdf, {FixturePage{}});

  // Ended before the request: nothing is submitted.
  CancelContext ended = CancelContext::Make();
  // The context is cancelled before the call, while the file and printer name are valid, so the
  // refusal can come from the context alone.
  ended.Cancel();
  Status early = b.backend.printFileContext(ended, pdf, "A");
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().message(), "인쇄가 취소되었습니다");
  EXPECT_EQ(early.error().kind(), ErrorKind::kCancelled);
  EXPECT_EQ(b.spooler->submissionCount(), 0u);

  // Ended while the service holds the job: the job is removed and the user
  // reads the cancellation text.
  b.spooler->holdUntilCancelled = true;
  CancelContext ctx = CancelContext::Make();
  // The cancel is triggered from the progress callback, which makes the moment certain without a
  // second thread: the job is already queued when its first step is reported.
  JobProgressFn cancelOnFirstStep = [&ctx](const JobProgress&) { ctx.Cancel(); };
  Status during = b.backend.printFileContext(ctx, pdf, "A", cancelOnFirstStep);
  ASSERT_FALSE(during);
  EXPECT_EQ(during.error().message(), "인쇄가 취소되었습니다");
  EXPECT_EQ(during.error().kind(), ErrorKind::kCancelled);
  // The id is 1 because the fake numbers jobs by submission and the early call submitted none.
  EXPECT_EQ(b.spooler->cancelled(), (std::vector<int>{1}));

  // Cancelled by someone else at the service: the same text.
  b.spooler->holdUntilCancelled = false;
  // This context is not cancelled, so the kCancelled kind has to be derived from the state the
  // service reports for the job.
  b.spooler->progressSteps = {JobStatus{JobStatus::State::Cancelled, 0, ""}};
  Status elsewhere = b.backend.printFileContext(CancelContext(), pdf, "A");
  ASSERT_FALSE(elsewhere);
  EXPECT_EQ(elsewhere.error().message(), "인쇄가 취소되었습니다");
  EXPECT_EQ(elsewhere.error().kind(), ErrorKind::kCancelled);
}

// Refusing jobs outweighs the other values: "5", "paused" gives Paused when accepting is "true"
// but Stopped when it is "false". The reasons are a comma-separated list compared by whole
// keyword, and a null pointer stands for an option that the service did not supply.
TEST(CupsSpoolerText, PrinterStateFromItsOptions) {
  using D = DestinationState;
  struct Case {
    const char* state;
    const char* reasons;
    const char* accepting;
    D expected;
  };
  const Case cases[] = {
      {"3", "none", "true", D::Ready},
      {"4", "none", "true", D::Ready},           // printing
      {nullptr, nullptr, nullptr, D::Ready},     // nothing said
      {"5", "paused", "true", D::Paused},        // cupsdisable
      {"5", "media-empty-error,paused", "true", D::Paused},
      {"5", "paused-by-owner", "true", D::Stopped},  // a keyword, not "paused"
      {"5", "none", "true", D::Stopped},
      {"5", "paused", "false", D::Stopped},      // paused and refusing jobs
      {"3", "none", "false", D::Stopped},        // idle but refusing jobs (cupsreject)
  };
  for (const Case& c : cases) {
    // Null fields are printed as "-", since streaming a null char pointer is undefined behavior.
    EXPECT_EQ(cupsDestinationState(c.state, c.reasons, c.accepting), c.expected)
        << (c.state ? c.state : "-") << " " << (c.reasons ? c.reasons : "-") << " "
        << (c.accepting ? c.accepting : "-");
  }
}

TEST(CupsSpoolerText, WebPageAndPageSize) {
  // A server given as a socket path has no host name for a web address, so localhost takes its
  // place. The printer name is percent-encoded, slash included, so that "a/b" remains one path
  // segment.
  EXPECT_EQ(cupsPrinterWebPage("/run/cups/cups.sock", 631, "Office Laser"),
            "http://localhost:631/printers/Office%20Laser");
  EXPECT_EQ(cupsPrinterWebPage("printhost", 8631, "a/b"), "http://printhost:8631/printers/a%2Fb");
  // Width comes first, and both numbers keep their two decimals; without a unit suffix CUPS reads
  // them as points.
  EXPECT_EQ(cupsCustomPageSize(SheetSize{1360.63, 907.09}), "Custom.1360.63x907.09");
}

}  // namespace
}  // namespace quarvel
