// `quarvel watch` as users run it: two watchers on one folder make every
// ticket once; broken, linked and FIFO tickets fail with their reasons;
// missing PDFs are waited for; a stop signal lets the running job finish; a
// dead watcher's made covers are placed, not made again; folders that
// cannot be used end the start with 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <set>
#include <thread>

#include "core/files.h"
#include "core/json_fields.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"
#include "platform/host_name.h"
#include "watch/cover_placing.h"

namespace quarvel {
namespace {

using namespace std::chrono_literals;

// A hot folder with its OUT, private temporary and configuration folders.
struct HotFolder {
  // Declared first because `in`, `out` and `env` below are initialised from it, and members are
  // built in the order they are declared.
  testing::ScratchDir root;
  testing::TempDirOverride tmp;
  std::string in = root.File("in"), out = root.File("out");
  std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", root.File("config")}};
  // EXPECT rather than ASSERT: a fatal assertion returns from the function, which a constructor
  // does not allow.
  HotFolder() {
    EXPECT_TRUE(MakeDirAll(in, 0755).ok());
    EXPECT_TRUE(MakeDirAll(out, 0755).ok());
  }
  std::string Source(const std::string& name) {
    return testing::WriteWorkedExampleSource(in + "/" + name);
  }
  // A failed ASSERT here ends Drop alone; the calling test carries on with its next line.
  void Drop(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileWhole(in + "/" + name, text).ok());
  }
  // Entries starting with a dot are left out, so the watcher's `.quarvel-watch` in OUT does not
  // count as a cover. The sort makes the result comparable with a literal list, since folder order
  // is not fixed.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const std::string& n : FolderEntries(folder)) {
      if (n.front() != '.') names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // `words` come after the folders, so a test adds just its own options. With no words the watcher
  // runs until it is signalled; `--once` makes it end by itself.
  std::vector<std::string> Watch(std::vector<std::string> words) const {
    std::vector<std::string> argv{testing::QuarvelBinary(), "watch", in, "--out", out};
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
  }
};

// A settings document naming pages of `source` (relative or absolute).
std::string DocumentTicket(const std::string& source) {
  // The three calls below give pages 1 to 3 of one source. The spine's width of 10 matches the
  // `(10mm)` in the cover names the tests expect.
  auto page = [&](int no, double w) {
    return Json{{"pageNo", no}, {"filePath", source}, {"widthMM", w}, {"heightMM", 303}};
  };
  // Brace depth decides the JSON shape: a list made up wholly of string-and-value pairs becomes an
  // object, anything else an array. So `sets` is an array holding one object with `front`, `spine`
  // and `back`; one brace level less would make it a plain object.
  return Json{{"kind", "quarvel-settings"}, {"version", 1}, {"ui", {{"bleed", 3}}},
              {"sets", {{{"front", page(1, 216)}, {"spine", page(2, 10)}, {"back", page(3, 216)}}}}}
      .dump();
}

// A cover request ticket naming pages of `source`.
std::string RequestTicket(const std::string& source) {
  // The path given here is a placeholder; the loop replaces it in each cover page.
  Json request = EncodeJson(testing::WorkedExampleRequest("/x"));
  for (Json& item : request["coverPages"]) item["filePath"] = source;
  return request.dump();
}

struct Line {
  std::string ticket, result;
  Json json;
};
// Collects a watcher's output until ReadLine returns an empty string. The 120 seconds apply to
// each line, not to the whole run.
std::vector<Line> ReadLines(testing::ChildProcess& child) {
  std::vector<Line> lines;
  for (std::string text; !(text = child.ReadLine(120s)).empty();) {
    // With exceptions off, bad text gives a discarded value, which is not an object. It is then
    // reported with its text and skipped, as looking up a key in it would throw.
    Json j = Json::parse(text, nullptr, false);
    EXPECT_TRUE(j.is_object()) << text;
    if (j.is_object()) lines.push_back({j["ticket"], j["result"], j});
  }
  return lines;
}

// Every ticket is in place before either watcher starts, so both compete for the same 30: 27 good
// ones and 3 that must fail.
TEST(WatchCommand, TwoWatchersOnOneFolderMakeEveryTicketOnce) {
  HotFolder hot;
  std::set<std::string> wantCovers, wantDone, wantFailed;
  for (int i = 0; i < 27; ++i) {
    const std::string src = "book" + std::to_string(i) + ".pdf";
    const std::string path = hot.Source(src);
    wantCovers.insert("book" + std::to_string(i) + "_(10mm)_표지.pdf");
    const std::string name = "job" + std::to_string(i) + (i % 3 == 0 ? ".cover.json" : ".qrvx");
    // Relative and absolute paths alike.
    const std::string named = i % 2 ? src : path;
    // The remainders by 3 and by 2 mix both ticket kinds with both path styles: job3.cover.json
    // names book3.pdf relatively, job4.qrvx names book4.pdf by its full path, and job0.cover.json
    // is a request with a full path.
    hot.Drop(name, i % 3 == 0 ? RequestTicket(named) : DocumentTicket(named));
    wantDone.insert(name);
  }
  // The file exists and begins like a PDF, so its ticket has to fail on the content and not as a
  // missing source.
  ASSERT_TRUE(WriteFileWhole(hot.in + "/damaged.pdf", "%PDF-1.7\nnot really\n").ok());
  hot.Drop("broken-json.cover.json", "{\"coverPages\": [");
  hot.Drop("foreign.qrvx", R"({"kind": "spreadsheet", "sets": []})");
  hot.Drop("damaged.qrvx", DocumentTicket("damaged.pdf"));
  wantFailed = {"broken-json.cover.json", "foreign.qrvx", "damaged.qrvx"};

  // Both are started before any output is read, otherwise the first could finish the folder alone.
  testing::ChildProcess a(hot.Watch({"--once", "--workers", "2"}), hot.env, hot.root.File("a.err"));
  testing::ChildProcess b(hot.Watch({"--once", "--workers", "2"}), hot.env, hot.root.File("b.err"));
  std::vector<Line> lines = ReadLines(a);
  for (Line& l : ReadLines(b)) lines.push_back(std::move(l));
  const int codeA = a.Wait(60s), codeB = b.Wait(60s);
  // Which watcher meets the bad tickets is left to chance. If one takes all three it ends with 1
  // and the other with 0; if they share them, both end with 1. Any other code is an error.
  EXPECT_TRUE((codeA == 1 || codeB == 1) && codeA >= 0 && codeB >= 0 && codeA <= 1 && codeB <= 1)
      << codeA << " " << codeB;

  // One line per ticket, from one of the two.
  std::multiset<std::string> done, failed;
  std::vector<std::string> reported;
  for (const Line& l : lines) {
    (l.result == "done" ? done : failed).insert(l.ticket);
    if (l.result == "done") {
      for (const Json& c : l.json["covers"]) reported.push_back(c.get<std::string>());
      EXPECT_EQ(l.json["sheets"], 1);
    }
  }
  // Compared as multisets so that a ticket reported by both watchers counts twice and breaks the
  // equality; a set would hide it.
  EXPECT_EQ(done, std::multiset<std::string>(wantDone.begin(), wantDone.end()));
  EXPECT_EQ(failed, std::multiset<std::string>(wantFailed.begin(), wantFailed.end()));

  // Each cover once, under its own name, and each result naming its cover.
  const auto outNames = hot.Names(hot.out);
  EXPECT_EQ(std::set<std::string>(outNames.begin(), outNames.end()), wantCovers);
  EXPECT_EQ(outNames.size(), wantCovers.size());
  // adjacent_find sees equal neighbours only, hence the sort. No two results, from either watcher,
  // may name the same cover path.
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end());
  EXPECT_EQ(reported.size(), 27u);
  for (const std::string& ticket : wantDone) {
    auto report = ReadFile(hot.in + "/done/" + ticket + ".result.json");
    ASSERT_TRUE(report.ok()) << ticket;
    Json r = Json::parse(*report);
    ASSERT_EQ(r["covers"].size(), 1u);
    auto head = ReadFileRange(r["covers"][0].get<std::string>(), 0, 5);
    EXPECT_TRUE(head.ok() && *head == "%PDF-") << ticket;
    EXPECT_TRUE(IsRegularFile(hot.in + "/done/" + ticket));
  }
  for (const std::string& ticket : wantFailed) {
    auto reason = ReadFile(hot.in + "/failed/" + ticket + ".error.txt");
    ASSERT_TRUE(reason.ok()) << ticket;
    EXPECT_NE(reason->find("종류: "), std::string::npos) << *reason;
    EXPECT_TRUE(IsRegularFile(hot.in + "/failed/" + ticket));
  }
  // Reading the result without a check is fine here, as the loop above already asserted that this
  // file can be read.
  EXPECT_NE(ReadFile(hot.in + "/failed/foreign.qrvx.error.txt")->find("Quarvel 설정 파일이 아닙니다 (kind=spreadsheet)"),
            std::string::npos);
  // FolderEntries also returns dot names, unlike Names, so a leftover claim or job folder of any
  // name shows up here.
  EXPECT_TRUE(FolderEntries(hot.in + "/.processing").empty());
  EXPECT_TRUE(FolderEntries(hot.out + "/.quarvel-watch").empty());
}

TEST(WatchCommand, LinksAndFifosAreRefusedAndMissingSourcesWaitedFor) {
  HotFolder hot;
  const std::string book = hot.Source("book.pdf");
  hot.Drop("real.qrvx", DocumentTicket("book.pdf"));
  // The target is relative to the link's own folder and is a good ticket, so a refusal can only
  // come from its being a link.
  ASSERT_EQ(::symlink("real.qrvx", (hot.in + "/link.qrvx").c_str()), 0);
  // Opening a FIFO for reading blocks while nobody writes to it, so a watcher that simply opened
  // this ticket would hang.
  ASSERT_EQ(::mkfifo((hot.in + "/pipe.cover.json").c_str(), 0644), 0);
  hot.Drop("never.qrvx", DocumentTicket("never.pdf"));
  hot.Drop("later.cover.json", RequestTicket("later.pdf"));
  // Taken before the watcher starts, so the time measured below covers its whole wait. The PDF
  // arrives at 1.5 seconds, well inside the 4 second limit.
  const auto began = std::chrono::steady_clock::now();
  testing::ChildProcess w(hot.Watch({"--once", "--missing-timeout", "4"}), hot.env, hot.root.File("w.err"));
  // The late PDF arrives while its ticket waits.
  std::this_thread::sleep_until(began + 1500ms);
  ASSERT_TRUE(CopyFile(book, hot.in + "/later.pdf").ok());
  std::map<std::string, Json> lines;
  for (const Line& l : ReadLines(w)) lines[l.ticket] = l.json;
  EXPECT_EQ(w.Wait(30s), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 4s);  // the missing PDF was waited for
  // Must come before the lookups, because `lines[...]` adds an empty entry for a ticket that was
  // never reported.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines["real.qrvx"]["result"], "done");
  EXPECT_EQ(lines["later.cover.json"]["result"], "done");
  EXPECT_EQ(lines["link.qrvx"]["error"], "작업 파일이 심볼릭 링크여서 받지 않습니다");
  EXPECT_EQ(lines["pipe.cover.json"]["result"], "failed");
  EXPECT_EQ(lines["never.qrvx"]["kind"], "notFound") << lines["never.qrvx"].dump();
  EXPECT_NE(lines["never.qrvx"]["error"].get<std::string>().find("never.pdf"), std::string::npos);
  // The refused entries are moved as they are: following the link would have left a regular file
  // here.
  EXPECT_EQ(EntryKindOf(hot.in + "/failed/link.qrvx"), EntryKind::kLink);
  EXPECT_EQ(EntryKindOf(hot.in + "/failed/pipe.cover.json"), EntryKind::kOther);
  EXPECT_EQ(hot.Names(hot.out), (std::vector<std::string>{"book_(10mm)_표지.pdf", "later_(10mm)_표지.pdf"}));
}

TEST(WatchCommand, AStopSignalFinishesTheRunningJobAndEnds) {
  HotFolder hot;
  const std::string book = hot.Source("book.pdf");
  testing::ChildProcess w(hot.Watch({}), hot.env, hot.root.File("w.err"));
  hot.Drop("job.qrvx", DocumentTicket("book.pdf"));
  // Waits for the job's line, then stops the watcher, which would otherwise watch on.
  const std::string line = w.ReadLine(60s);
  ASSERT_NE(line.find("\"result\":\"done\""), std::string::npos) << line;
  // Dropped just before the signal, so the watcher may or may not pick it up; the checks below
  // accept both outcomes.
  hot.Drop("second.qrvx", DocumentTicket("book.pdf"));
  w.Signal(SIGTERM);
  EXPECT_EQ(w.Wait(60s), 0);
  EXPECT_TRUE(FolderEntries(hot.in + "/.processing").empty());
  // The ticket given last was either made whole or left in IN.
  const bool made = IsRegularFile(hot.in + "/done/second.qrvx");
  // On two bools EXPECT_NE means exactly one is true: the ticket is neither lost nor in both
  // places.
  EXPECT_NE(made, IsRegularFile(hot.in + "/second.qrvx"));
  // Both tickets name book.pdf and so ask for the same cover name. Two files in OUT show that the
  // second cover got a name of its own and did not replace the first.
  EXPECT_EQ(hot.Names(hot.out).size(), made ? 2u : 1u);
}

TEST(WatchCommand, AJobWhoseWatcherDiedAfterMakingItsCoversIsOnlyPlaced) {
  // Where the dead watcher stopped: its covers made, or the first linked into OUT too.
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked, not noted" : "made, not placed");
    HotFolder hot;
    // A process id that no longer runs.
    const int pid = testing::StartCommand({"/bin/true"});
    ASSERT_GT(pid, 0);
    // Until it is waited for, an ended child still holds its process id as a zombie and could pass
    // for a running one.
    testing::WaitCommand(pid);
    const std::string claim = ThisHostName() + "@" + std::to_string(pid) + "@job.qrvx";
    ASSERT_TRUE(MakeDirAll(hot.in + "/.processing", 0755).ok());
    ASSERT_TRUE(WriteFileWhole(hot.in + "/.processing/" + claim, DocumentTicket("book.pdf")).ok());
    const std::string job = JobFolder(hot.out, claim);
    ASSERT_TRUE(MakeDirAll(job, 0755).ok());
    // The text is no real cover, so a remade one would differ from it. book.pdf is never put into
    // IN either, so making the cover again could not succeed.
    ASSERT_TRUE(WriteFileWhole(job + "/book_(10mm)_표지.pdf", "%PDF-1.7 made before").ok());
    ASSERT_TRUE(NoteComposed(job, {{"book_(10mm)_표지.pdf"}, 1}).ok());
    if (linked) {
      // OUT now holds the cover although nothing records that. The next watcher has to take it as
      // this job's own and not place a second copy under another name, which the check for a
      // single entry in OUT would catch.
      ASSERT_TRUE(LinkFile(job + "/book_(10mm)_표지.pdf", hot.out + "/book_(10mm)_표지.pdf").ok());
    }

    auto r = testing::RunCommand(hot.Watch({"--once"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(hot.Names(hot.out), (std::vector<std::string>{"book_(10mm)_표지.pdf"}));
    EXPECT_EQ(*ReadFile(hot.out + "/book_(10mm)_표지.pdf"), "%PDF-1.7 made before");  // not made again
    Json result = Json::parse(*ReadFile(hot.in + "/done/job.qrvx.result.json"));
    EXPECT_EQ(result["covers"], Json::array({hot.out + "/book_(10mm)_표지.pdf"}));
    EXPECT_TRUE(FolderEntries(hot.in + "/.processing").empty());
    EXPECT_TRUE(FolderEntries(hot.out + "/.quarvel-watch").empty());
  }
}

TEST(WatchCommand, FoldersThatCannotBeUsedEndTheStartWithTwo) {
  HotFolder hot;
  ASSERT_TRUE(WriteFileWhole(hot.root.File("a-file"), "x").ok());
  const std::string readOnly = hot.root.File("read-only");
  ASSERT_TRUE(MakeDirAll(readOnly, 0555).ok());
  // Each row holds the words after the program name and a piece of the text expected on standard
  // error.
  const struct {
    std::vector<std::string> argv;
    const char* message;
  } cases[] = {
      {{"watch", hot.in, "--out", hot.root.File("missing")}, "내보낼 폴더가 없습니다"},
      {{"watch", hot.in, "--out", hot.root.File("a-file")}, "내보낼 폴더가 없습니다"},
      {{"watch", hot.root.File("nowhere"), "--out", hot.out}, "받는 폴더가 없습니다"},
      {{"watch", hot.in, "--out", readOnly}, "내보낼 폴더에 쓸 수 없습니다"},
      {{"watch", hot.in}, "내보낼 폴더가 필요합니다"},
      {{"watch", hot.in, "--out", hot.out, "--workers", "0"}, "--workers"},
      {{"watch", hot.in, "--out", hot.out, "--config", hot.root.File("none.json")}, "감시 설정 파일을 읽지 못했습니다"},
  };
  for (const auto& c : cases) {
    if (::geteuid() == 0 && c.argv.back() == readOnly) continue;  // the superuser writes anywhere
    std::vector<std::string> argv{testing::QuarvelBinary()};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    auto r = testing::RunCommand(argv);
    // 2 marks a start that was refused, apart from the 1 that a run with failed tickets ends with.
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // IN was empty before, and dot names count here, so not even `.processing` may have been made.
    EXPECT_TRUE(FolderEntries(hot.in).empty()) << c.message;  // nothing started
  }
}

TEST(WatchCommand, AConfigurationFileNamesTheFolders) {
  HotFolder hot;
  hot.Source("book.pdf");
  hot.Drop("job.cover.json", RequestTicket("book.pdf"));
  // Relative folders are the file's own; a word on the line wins over the file.
  ASSERT_TRUE(WriteFileWhole(hot.root.File("press.json"),
                             R"({"in": "in", "out": "elsewhere", "workers": 1, "missingTimeout": 5})")
                  .ok());
  // IN comes from the file alone: `in` resolves beside press.json, which is the hot folder.
  // `elsewhere` is never created, so the run could not end with 0 if the file's `out` won over the
  // one given here.
  auto r = testing::RunCommand({testing::QuarvelBinary(), "watch", "--config", hot.root.File("press.json"),
                                "--out", hot.out, "--once"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(hot.Names(hot.out), (std::vector<std::string>{"book_(10mm)_표지.pdf"}));
}

}  // namespace
}  // namespace quarvel
