// Every sheet printed at its own size: the runs of one size, the page-range
// files, and a print of several runs through the fake spooler (one job per
// run, one progress over all, a cancel or failure removes every job and
// temporary file).
#include "print/sheet_runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "core/paths.h"
#include "pdf/qpdf_util.h"
#include "print/fake_spooler.h"
#include "print/job_group.h"
#include "print/print_backend.h"
#include "print/print_jobs.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using testing::FakeSpooler;
using testing::FixturePage;
using testing::kMM;
using testing::ScratchDir;
using S = JobStatus::State;

// Sheet sizes are held in points, so millimetres are multiplied by kMM here and in the expected
// values below.
SheetSize mm(double w, double h) { return SheetSize{w * kMM, h * kMM}; }

FixturePage page(double wmm, double hmm) {
  FixturePage p;
  p.width = wmm * kMM;
  p.height = hmm * kMM;
  return p;
}

// Grouping is tested on sizes alone, without a PDF. Both width and height must lie within 0.05 mm
// of the run's first sized sheet, and only neighbouring sheets are joined, so the printed order
// never changes.
TEST(SheetRuns, ConsecutiveSheetsOfOneSizeWithinFiveHundredthsOfAMillimetre) {
  const std::optional<SheetSize> none;
  struct Case {
    const char* name;
    std::vector<std::optional<SheetSize>> pages;
    // Page numbers count from 1 and both ends are included: {2, 3} is the second and third sheet.
    std::vector<std::pair<int, int>> runs;  // first, last
  };
  const std::vector<Case> cases = {
      {"one size", {mm(441.4, 303), mm(441.4, 303), mm(441.4, 303)}, {{1, 3}}},
      {"0.05 mm apart is equal", {mm(441.4, 303), mm(441.45, 302.95)}, {{1, 2}}},
      {"0.06 mm apart is not", {mm(441.4, 303), mm(441.46, 303)}, {{1, 1}, {2, 2}}},
      {"height alone differs", {mm(441.4, 303), mm(441.4, 310)}, {{1, 1}, {2, 2}}},
      {"a size that comes back is a run of its own",
       {mm(441.4, 303), mm(447, 303), mm(447, 303), mm(441.4, 303)},
       {{1, 1}, {2, 3}, {4, 4}}},
      // Compared with the run's first sheet: small steps do not add up.
      {"no drift", {mm(400, 300), mm(400.04, 300), mm(400.08, 300)}, {{1, 2}, {3, 3}}},
      {"a sheet without a size joins the run before it",
       {mm(441.4, 303), none, mm(447, 303)},
       {{1, 2}, {3, 3}}},
      {"leading sheets without a size take the first size", {none, none, mm(447, 303)}, {{1, 3}}},
      {"no sizes at all", {none, none}, {{1, 2}}},
      {"no pages", {}, {}},
  };
  for (const auto& c : cases) {
    auto runs = sheetRuns(c.pages);
    std::vector<std::pair<int, int>> got;
    for (const auto& r : runs) got.emplace_back(r.firstPage, r.lastPage);
    EXPECT_EQ(got, c.runs) << c.name;
  }
  // Each run keeps its first sized sheet's size.
  auto runs = sheetRuns({none, mm(447, 303), mm(441.4, 303)});
  // The leading unsized sheet joins the 447 mm one, giving runs 1-2 and 3-3; the count must hold
  // before the runs are indexed.
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_TRUE(runs[0].sheet && runs[1].sheet);
  EXPECT_NEAR(runs[0].sheet->widthPt, 447 * kMM, 1e-9);
  EXPECT_NEAR(runs[1].sheet->widthPt, 441.4 * kMM, 1e-9);
  // With no sized sheet to take a size from, the run still exists but carries none.
  EXPECT_FALSE(sheetRuns({none})[0].sheet.has_value());
}

// Gives the document a PDF/X output intent, as a cover for a press has.
void addOutputIntent(const std::string& path, const std::string& condition) {
  auto pdf = pdf::OpenQpdf(path);
  QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
  intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
  intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
  intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newUnicodeString(condition));
  QPDFObjectHandle list = QPDFObjectHandle::newArray();
  // The intent is stored as an object of its own and the array holds a reference to it.
  list.appendItem(pdf->makeIndirectObject(intent));
  pdf->getRoot().replaceKey("/OutputIntents", list);
  const std::string written = path + ".new";  // the writer keeps the name's pointer
  // The result goes to a second file because qpdf still reads from the source while it writes;
  // writing straight over the source would destroy data not yet copied. The rename then puts the
  // finished file in its place.
  QPDFWriter w(*pdf, written.c_str());
  w.write();
  std::filesystem::rename(path + ".new", path);
}

// Follows one cover through the whole chain: sizes are read from the file, grouped into runs, and
// each run is written to a file whose sizes are read back.
TEST(SheetRunFiles, SizesAsShownAndPageRangesKeepTheirPages) {
  ScratchDir dir;
  const std::string cover = dir.File("cover.pdf");
  // With the quarter turn, 303 x 441.4 mm is shown as 441.4 x 303 mm, the size of page 1, so the
  // two share a run. Going by the stored size would give three runs instead of two.
  FixturePage turned = page(303, 441.4);  // stored upright, shown turned
  turned.rotate = 90;
  turned.hasRotate = true;
  testing::WriteFixturePdf(cover, {page(441.4, 303), turned, page(447, 303), page(447, 303)});
  addOutputIntent(cover, "FOGRA39");

  auto sizes = pdfSheetSizes(cover);
  ASSERT_TRUE(sizes) << sizes.error().message();
  ASSERT_EQ(sizes->size(), 4u);
  auto runs = sheetRuns(*sizes);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].pages(), 2);
  EXPECT_EQ(runs[1].pages(), 2);

  const std::vector<std::string> targets = {dir.File("run1.pdf"), dir.File("run2.pdf")};
  // Runs and targets are paired by position: the first run goes to run1.pdf, the second to
  // run2.pdf.
  Status wrote = writeRunFiles(cover, runs, targets);
  ASSERT_TRUE(wrote) << wrote.error().message();
  auto first = pdfSheetSizes(targets[0]);
  auto second = pdfSheetSizes(targets[1]);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->size(), 2u);
  ASSERT_EQ(second->size(), 2u);
  EXPECT_NEAR((*first)[0]->widthPt, 441.4 * kMM, 0.01);
  // The turned page stays turned.
  EXPECT_NEAR((*first)[1]->widthPt, 441.4 * kMM, 0.01);
  EXPECT_NEAR((*first)[1]->heightPt, 303 * kMM, 0.01);
  EXPECT_NEAR((*second)[0]->widthPt, 447 * kMM, 0.01);
  EXPECT_NEAR((*second)[1]->heightPt, 303 * kMM, 0.01);
  // The colour target of the document goes with every run.
  auto written = pdf::OpenQpdf(targets[1]);
  // Checked in the second file, so the intent is shown to reach a run that does not begin at the
  // document's first page.
  QPDFObjectHandle intents = written->getRoot().getKey("/OutputIntents");
  ASSERT_TRUE(intents.isArray());
  EXPECT_EQ(intents.getArrayItem(0).getKey("/OutputConditionIdentifier").getUTF8Value(), "FOGRA39");

  // A run outside the file, or a name already taken, leaves nothing new.
  EXPECT_FALSE(writeRunFiles(cover, {SheetRun{4, 5, std::nullopt}}, {dir.File("outside.pdf")}));
  // The cover has four pages, so run 4-5 starts inside it and ends one past it. The whole run is
  // refused, with no file holding just page 4.
  EXPECT_FALSE(FileExists(dir.File("outside.pdf")));
  const auto before = std::filesystem::file_size(targets[1]);
  EXPECT_FALSE(writeRunFiles(cover, {SheetRun{1, 1, std::nullopt}}, {targets[1]}));
  // The existing file holds two pages and the refused run only one, so an unchanged size indicates
  // that it was not overwritten.
  EXPECT_EQ(std::filesystem::file_size(targets[1]), before);
}

// A print through the back end on the fake spooler, with a private
// temporary folder to see that nothing stays behind.
struct SplitPrint {
  // Members are initialised in this order, which matters: the back end needs the spooler, and the
  // cover's path needs the folder. The constructor body then writes the PDF to that path.
  ScratchDir dir;
  testing::TempDirOverride tmp;
  std::shared_ptr<FakeSpooler> spooler = std::make_shared<FakeSpooler>();
  PrintBackend backend{spooler, 1ms};
  std::string cover = dir.File("book_표지(3세트).pdf");

  // Sets of different spine thickness: 441.4 mm, 441.4 mm, 447 mm wide.
  SplitPrint() {
    testing::WriteFixturePdf(cover, {page(441.4, 303), page(441.4, 303), page(447, 303)});
  }
  std::vector<std::string> tempFiles() { return tmp.Entries(); }
};

// The widths 441.4, 441.4 and 447 mm give runs 1-2 and 3, hence two submissions. The title names
// the sheets of the run, as a range or as a single number.
TEST(SplitPrinting, OneJobPerRunEachAtItsOwnSize) {
  SplitPrint p;
  std::vector<JobProgress> heard;
  Status st = p.backend.printFileContext(CancelContext(), p.cover, "Laser",
                                         [&](const JobProgress& j) { heard.push_back(j); });
  ASSERT_TRUE(st) << st.error().message();

  ASSERT_EQ(p.spooler->submissions.size(), 2u);
  const auto& a = p.spooler->submissions[0];
  const auto& b = p.spooler->submissions[1];
  EXPECT_EQ(a.printer, "Laser");
  EXPECT_EQ(b.printer, "Laser");
  EXPECT_EQ(a.title, "book_표지(3세트).pdf (세트 1-2)");
  EXPECT_EQ(b.title, "book_표지(3세트).pdf (세트 3)");
  ASSERT_TRUE(a.sheet && b.sheet);
  EXPECT_NEAR(a.sheet->widthPt, 441.4 * kMM, 0.01);
  EXPECT_NEAR(b.sheet->widthPt, 447 * kMM, 0.01);
  EXPECT_NEAR(b.sheet->heightPt, 303 * kMM, 0.01);
  // Each job holds only the sheets of its run.
  ASSERT_EQ(a.pageSizes.size(), 2u);
  ASSERT_EQ(b.pageSizes.size(), 1u);
  EXPECT_NEAR(a.pageSizes[1]->widthPt, 441.4 * kMM, 0.01);
  EXPECT_NEAR(b.pageSizes[0]->widthPt, 447 * kMM, 0.01);
  // The job is given the run's own file, not the cover. By the time the call returns those files
  // are gone, while the cover itself stays.
  EXPECT_NE(a.path, p.cover);
  EXPECT_TRUE(p.tempFiles().empty());
  EXPECT_TRUE(p.spooler->cancelled().empty());
  EXPECT_TRUE(FileExists(p.cover));

  // A cover of one size goes whole, under its own name.
  SplitPrint same;
  same.cover = same.dir.File("same.pdf");
  // The two widths differ by 0.03 mm, inside the 0.05 mm tolerance, so this is one run. The
  // spooler then gets the original path and a title without a sheet range.
  testing::WriteFixturePdf(same.cover, {page(447, 303), page(447.03, 303)});
  ASSERT_TRUE(same.backend.printFileContext(CancelContext(), same.cover, "Laser"));
  ASSERT_EQ(same.spooler->submissions.size(), 1u);
  EXPECT_EQ(same.spooler->submissions[0].path, same.cover);
  EXPECT_EQ(same.spooler->submissions[0].title, "same.pdf");
}

TEST(SplitPrinting, ProgressCountsThePagesOverAllJobs) {
  SplitPrint p;
  // Scripts are keyed by submission order from 0. Each step gives a state, the pages finished
  // within that job alone, and a message.
  p.spooler->jobScripts[0] = {{S::Processing, 0, ""}, {S::Processing, 1, ""}, {S::Processing, 2, ""}};
  p.spooler->jobScripts[1] = {{S::Stopped, 0, ""}, {S::Processing, 0, ""}};
  std::vector<JobProgress> heard;
  ASSERT_TRUE(p.backend.printFileContext(CancelContext(), p.cover, "Laser",
                                         [&](const JobProgress& j) { heard.push_back(j); }));
  using P = JobProgress::State;
  // Once the first has completed, its pages count and the second job's
  // state is shown.
  const std::vector<JobProgress> expected = {
      {P::Processing, 0}, {P::Processing, 1}, {P::Processing, 2}, {P::Stopped, 2}, {P::Processing, 2}};
  // The second job's own count is added to the two pages of the finished first job: its Stopped
  // step with 0 pages is heard as 2, and so is the Processing step after it.
  EXPECT_EQ(heard, expected);

  // Through the print job: one progress, percent over all three sheets.
  SplitPrint q;
  q.spooler->jobScripts[0] = {{S::Processing, 1, ""}};
  q.spooler->jobScripts[1] = {{S::Processing, 0, ""}};
  PrintJobs jobs(std::make_shared<PrintBackend>(q.spooler, 1ms));
  std::vector<Json> events;
  jobs.BeginPrintJob();
  // PrintPDF is called between BeginPrintJob and EndPrintJob, as in the cancel test below.
  ASSERT_TRUE(jobs.PrintPDF(q.cover, "Laser", [&](const std::string&, const Json& e) { events.push_back(e); }));
  jobs.EndPrintJob();
  std::vector<std::pair<int, int>> counts;
  for (const auto& e : events) counts.emplace_back(e["current"].get<int>(), e["total"].get<int>());
  // The counts start at 0 of 3, reach 1 from the first job's script and 2 when the second job
  // reports no page of its own yet, and end at 3 with the closing event.
  EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(events[2]["message"], "인쇄 중… (2/3)");
  // The share of finished sheets is scaled to 50 points above a base of 40: two of three sheets
  // give 2/3 * 50 + 40, about 73.3.
  EXPECT_DOUBLE_EQ(events[2]["percent"].get<double>(), 2.0 / 3 * 50 + 40);
  EXPECT_EQ(events.back()["phase"], "done");
}

TEST(SplitPrinting, CancelRemovesEveryJobStillQueuedAndEveryTemporaryFile) {
  SplitPrint p;
  // Keeps the jobs from completing by themselves, so both are still queued when the cancel comes.
  p.spooler->holdUntilCancelled = true;
  PrintJobs jobs(std::make_shared<PrintBackend>(p.spooler, 1ms));
  jobs.BeginPrintJob();
  // PrintPDF blocks until the print ends, so it runs on a second thread while this one waits and
  // cancels. The empty callback shows that progress reporting is optional.
  auto printing = std::async(std::launch::async, [&] { return jobs.PrintPDF(p.cover, "Laser", {}); });
  // Waits up to 400 * 10 ms, about 4 s, for both jobs to be queued. Cancelling sooner could leave
  // only one job to remove, and the expected list of two would not hold.
  for (int i = 0; i < 400 && p.spooler->submissionCount() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(p.spooler->submissionCount(), 2u);
  EXPECT_EQ(p.tempFiles().size(), 2u);  // the runs' files while the jobs wait
  jobs.CancelPrintJob();
  ASSERT_EQ(printing.wait_for(20s), std::future_status::ready);
  Status st = printing.get();
  jobs.EndPrintJob();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "인쇄가 취소되었습니다");
  // Job numbers start at 1 and follow the order of submission, unlike the script keys, which start
  // at 0.
  EXPECT_EQ(p.spooler->cancelled(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(p.tempFiles().empty());
}

// Whichever way one job fails, the call reports that failure, removes the other job if it was
// queued, and deletes the temporary files. The job that ended by itself is not cancelled again.
TEST(SplitPrinting, AFailedJobTakesTheOthersWithIt) {
  struct Case {
    const char* name;
    std::function<void(FakeSpooler&)> setUp;
    std::string message;
    // Job numbers the back end must remove: {2} when job 1 has already ended by itself, {1} when
    // the second was never queued.
    std::vector<int> cancelled;
  };
  const std::vector<Case> cases = {
      {"the second run cannot be queued",
       [](FakeSpooler& s) {
         s.submitResult = Error("프린터가 인쇄 작업을 받지 않습니다");
         // Counted from 0, so the first submission succeeds and the second is the first to fail.
         // Job 1 is then already queued and has to be withdrawn.
         s.submitFailsFrom = 1;
       },
       "프린터 \"Laser\"로 인쇄하지 못했습니다: 프린터가 인쇄 작업을 받지 않습니다", {1}},
      {"the first job is aborted",
       [](FakeSpooler& s) { s.jobScripts[0] = {{S::Aborted, 0, "filter failed"}}; },
       "프린터 \"Laser\"로 인쇄하지 못했습니다: 인쇄 작업이 중단되었습니다: filter failed", {2}},
      {"the first job is cancelled at the service",
       [](FakeSpooler& s) { s.jobScripts[0] = {{S::Processing, 1, ""}, {S::Cancelled, 1, ""}}; },
       "인쇄가 취소되었습니다", {2}},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps scripts, job numbers and temporary files from carrying
    // over.
    SplitPrint p;
    c.setUp(*p.spooler);
    Status st = p.backend.printFileContext(CancelContext(), p.cover, "Laser");
    ASSERT_FALSE(st) << c.name;
    // Failures are wrapped with the printer's name, but a cancel at the service gives the same
    // bare message as the user's own cancel.
    EXPECT_EQ(st.error().message(), c.message) << c.name;
    EXPECT_EQ(p.spooler->cancelled(), c.cancelled) << c.name;
    EXPECT_TRUE(p.tempFiles().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quarvel
