// Printing through the operations against the private CUPS service: a cover
// printed on a cups-pdf queue keeps its sheets, sheets of two sizes as two
// jobs each at its size; a held job is cancelled and
// leaves the queue empty; the printer list with and without a default; the
// messages for a printer or a service that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <ostream>
#include <thread>

#include "app/app.h"
#include "print/cups/private_service.h"
#include "print/cups_spooler.h"
#include "print/print_backend.h"
#include "support/fake_shell.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;
using testing::FixturePage;
using testing::FakeShell;
using testing::ScratchDir;

// An App on the real CUPS back end with the fake shell recording its events.
struct PrintingApp {
  ScratchDir dir;
  FakeShell shell;
  App app{AppOptions{dir.File("quarvel.cfg"), ""}};
  PrintingApp() { app.ctx.store(&shell); }

  OpResult call(const std::string& name, Json args = Json::array()) {
    return app.Call(name, args);
  }
};

// Three sheets of 480 x 320 mm: blue left half, red right half.
std::string writeCover(const ScratchDir& dir, const std::string& name) {
  FixturePage sheet;
  sheet.width = 480 * testing::kMM;
  sheet.height = 320 * testing::kMM;
  sheet.markLeftHalf = true;
  std::string path = dir.File(name);
  testing::WriteFixturePdf(path, {sheet, sheet, sheet});
  return path;
}

TEST(CupsPrinters, ListedInTheServicesOrderWithTheDefault) {
  testing::UseService("main");
  PrintingApp p;
  auto list = p.call("ListPrinters");
  ASSERT_TRUE(list) << list.error().message();
  // quarvel-held is paused (cupsdisable); the others take jobs.
  EXPECT_EQ(*list, Json::parse(R"([{"name":"quarvel-held","isDefault":false,"state":"paused"},
                                  {"name":"quarvel-hold","isDefault":false,"state":"ready"},
                                  {"name":"quarvel-pdf","isDefault":true,"state":"ready"}])"));
  PrintBackend backend(std::make_shared<CupsSpooler>());
  auto def = backend.defaultPrinterName();
  ASSERT_TRUE(def);
  EXPECT_EQ(*def, "quarvel-pdf");
}

TEST(CupsPrinters, WithoutADefault) {
  testing::UseService("plain");
  PrintingApp p;
  auto list = p.call("ListPrinters");
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(*list, Json::parse(R"([{"name":"quarvel-pdf","isDefault":false,"state":"ready"}])"));
  PrintBackend backend(std::make_shared<CupsSpooler>());
  auto def = backend.defaultPrinterName();
  ASSERT_TRUE(def) << def.error().message();
  EXPECT_EQ(*def, "");
  // Printing to "the default printer" then has nowhere to go.
  ScratchDir dir;
  Status st = backend.printFileContext(CancelContext(), writeCover(dir, "nodefault.pdf"), "");
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message(), "기본 프린터로 인쇄하지 못했습니다: 기본 프린터가 설정되어 있지 않습니다");
}

TEST(CupsPrinters, ServiceNotRunning) {
  testing::UseAbsentService();
  PrintingApp p;
  auto list = p.call("ListPrinters");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().message(),
            "프린터 목록을 가져오지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다");
  std::string cover = writeCover(p.dir, "noservice.pdf");
  auto named = p.call("PrintPDF", Json::array({cover, "quarvel-pdf"}));
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().message(),
            "프린터 \"quarvel-pdf\"로 인쇄하지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다");
  auto byDefault = p.call("PrintPDF", Json::array({cover, ""}));
  ASSERT_FALSE(byDefault);
  EXPECT_EQ(byDefault.error().message(),
            "기본 프린터로 인쇄하지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다");
  auto prefs = p.call("OpenPrinterPreferences", Json::array({""}));
  ASSERT_FALSE(prefs);
  EXPECT_EQ(prefs.error().message(),
            "기본 프린터를 확인하지 못했습니다: 인쇄 서비스(CUPS)에 연결할 수 없습니다");
}

TEST(CupsPrinting, NonexistentPrinter) {
  testing::UseService("main");
  PrintingApp p;
  std::string cover = writeCover(p.dir, "noprinter.pdf");
  auto r = p.call("PrintPDF", Json::array({cover, "quarvel-nope"}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(),
            "프린터 \"quarvel-nope\"로 인쇄하지 못했습니다: 프린터를 찾을 수 없습니다");
  EXPECT_TRUE(p.shell.Events("print:progress").size() <= 1u);
}

// Prints through the operations and gives the printed file.
std::string printAndCollect(PrintingApp& p, const std::string& cover, const std::string& printer,
                            const std::string& stem, int copies = 1) {
  EXPECT_TRUE(p.call("BeginPrintJob"));
  auto r = p.call("PrintPDF", Json::array({cover, printer, copies}));
  EXPECT_TRUE(p.call("EndPrintJob"));
  EXPECT_TRUE(r) << r.error().message();
  auto files = testing::PrintedFiles(testing::ServiceDir("main") + "/out", stem);
  EXPECT_EQ(files.size(), 1u) << "printed files named after " << stem;
  return files.empty() ? std::string() : files[0];
}

TEST(CupsPrinting, CoverKeepsItsSheetsAndReportsProgress) {
  testing::UseService("main");
  PrintingApp p;
  std::string cover = writeCover(p.dir, "keepsize-cover.pdf");
  std::string printed = printAndCollect(p, cover, "quarvel-pdf", "keepsize-cover");
  ASSERT_FALSE(printed.empty());

  auto sizes = testing::PdfPageSizes(printed);
  ASSERT_EQ(sizes.size(), 3u);
  for (const auto& [w, h] : sizes) {
    EXPECT_NEAR(w, 480 * testing::kMM, 1.0);
    EXPECT_NEAR(h, 320 * testing::kMM, 1.0);
  }
  // Not scaled: the halves meet in the middle of the sheet.
  testing::RenderedPage page(printed, 2, 20);
  EXPECT_TRUE(testing::Near(page.AtMM(120, 160), testing::Rgb{0, 0, 255}))
      << testing::ToString(page.AtMM(120, 160));
  EXPECT_TRUE(testing::Near(page.AtMM(360, 160), testing::Rgb{255, 0, 0}))
      << testing::ToString(page.AtMM(360, 160));

  auto events = p.shell.Events("print:progress");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front()["phase"], "spool");
  EXPECT_EQ(events.front()["current"], 0);
  EXPECT_EQ(events.front()["total"], 3);
  EXPECT_EQ(events.front()["message"], "프린터로 전송 중… (0/3)");
  EXPECT_DOUBLE_EQ(events.front()["percent"].get<double>(), 40);
  EXPECT_EQ(events.back()["phase"], "done");
  EXPECT_EQ(events.back()["message"], "인쇄 요청 완료 (3페이지)");
  int previous = 0;
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["phase"], "spool");
    int current = events[i]["current"].get<int>();
    EXPECT_GE(current, previous);
    EXPECT_LE(current, 3);
    previous = current;
  }
  // The page count the interface asks for first.
  auto count = p.call("GetPDFPageCount", Json::array({cover}));
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 3);
}

TEST(CupsPrinting, SheetsOfTwoSizesGoAsTwoJobsEachAtItsSize) {
  testing::UseService("main");
  PrintingApp p;
  // Two sets of one spine thickness and a third with a thicker spine.
  FixturePage thin;
  thin.width = 441.4 * testing::kMM;
  thin.height = 303 * testing::kMM;
  thin.markLeftHalf = true;
  FixturePage thick = thin;
  thick.width = 447 * testing::kMM;
  const std::string cover = p.dir.File("two-size-cover.pdf");
  testing::WriteFixturePdf(cover, {thin, thin, thick});

  ASSERT_TRUE(p.call("BeginPrintJob"));
  auto r = p.call("PrintPDF", Json::array({cover, "quarvel-pdf"}));
  ASSERT_TRUE(p.call("EndPrintJob"));
  ASSERT_TRUE(r) << r.error().message();

  auto files = testing::PrintedFiles(testing::ServiceDir("main") + "/out", "two-size-cover");
  ASSERT_EQ(files.size(), 2u) << "one printed file per job";
  std::vector<std::vector<std::pair<double, double>>> printed;
  for (const auto& f : files) printed.push_back(testing::PdfPageSizes(f));
  std::sort(printed.begin(), printed.end(),
            [](const auto& a, const auto& b) { return a.size() > b.size(); });
  ASSERT_EQ(printed[0].size(), 2u);
  ASSERT_EQ(printed[1].size(), 1u);
  for (const auto& [w, h] : printed[0]) {
    EXPECT_NEAR(w, 441.4 * testing::kMM, 1.0);
    EXPECT_NEAR(h, 303 * testing::kMM, 1.0);
  }
  EXPECT_NEAR(printed[1][0].first, 447 * testing::kMM, 1.0);
  EXPECT_NEAR(printed[1][0].second, 303 * testing::kMM, 1.0);

  // One progress over both jobs, ending with all three sheets.
  auto events = p.shell.Events("print:progress");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front()["total"], 3);
  EXPECT_EQ(events.back()["phase"], "done");
  EXPECT_EQ(events.back()["message"], "인쇄 요청 완료 (3페이지)");
  EXPECT_EQ(testing::ActiveJobs("quarvel-pdf", "two-size-cover"), 0);
}

TEST(CupsPrinting, BlankPrinterMeansTheDefault) {
  testing::UseService("main");
  PrintingApp p;
  std::string cover = writeCover(p.dir, "default-printer-cover.pdf");
  std::string printed = printAndCollect(p, cover, "  ", "default-printer-cover");
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(testing::PdfPageSizes(printed).size(), 3u);
}

// A job of three copies that waits on a stopped queue or is held by the
// queue: the dialog says so, counting every copy's sheets, and cancelling
// removes it.
struct WaitingCase {
  const char* name;
  const char* queue;
  const char* waitingMessage;
};
void PrintTo(const WaitingCase& c, std::ostream* os) { *os << c.queue; }
class CupsWaitingJob : public ::testing::TestWithParam<WaitingCase> {};

TEST_P(CupsWaitingJob, CancelEmptiesTheQueue) {
  const std::string queue = GetParam().queue;
  testing::UseService("main");
  PrintingApp p;
  std::string cover = writeCover(p.dir, queue + "-cover.pdf");
  ASSERT_EQ(testing::ActiveJobs(queue), 0);
  ASSERT_TRUE(p.call("BeginPrintJob"));
  auto printing = std::async(std::launch::async, [&] {
    return p.call("PrintPDF", Json::array({cover, queue, 3}));
  });
  // Whatever fails below, the job is cancelled and the print call ends.
  struct CancelOnExit {
    PrintingApp& p;
    ~CancelOnExit() { (void)p.call("CancelPrintJob"); }
  } guard{p};
  // The queue is stopped: wait (bounded) until the job waits there.
  bool waiting = false;
  for (int i = 0; i < 200 && !waiting; ++i) {
    for (const auto& e : p.shell.Events("print:progress")) {
      if (e["message"] == GetParam().waitingMessage) waiting = true;
    }
    if (!waiting) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(waiting) << "the job never reported: " << GetParam().waitingMessage;
  EXPECT_EQ(testing::ActiveJobs(queue), 1);
  // The job asks the printer for the copies the dialog chose.
  EXPECT_EQ(testing::ActiveJobCopies(queue), std::vector<int>{3});

  ASSERT_TRUE(p.call("CancelPrintJob"));
  ASSERT_EQ(printing.wait_for(30s), std::future_status::ready);
  auto r = printing.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "인쇄가 취소되었습니다");
  ASSERT_TRUE(p.call("EndPrintJob"));
  EXPECT_EQ(testing::ActiveJobs(queue), 0);
  for (const auto& e : p.shell.Events("print:progress")) EXPECT_NE(e["phase"], "done");
  EXPECT_TRUE(testing::PrintedFiles(testing::ServiceDir("main") + "/out-held", queue).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsWaitingJob,
    ::testing::Values(
        WaitingCase{"StoppedQueue", "quarvel-held", "프린터가 멈춰 있어 대기 중입니다… (0/9)"},
        WaitingCase{"HeldJob", "quarvel-hold", "인쇄 작업이 대기열에 보류되어 있습니다… (0/9)"}),
    [](const ::testing::TestParamInfo<WaitingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel
