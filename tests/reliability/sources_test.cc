// Hostile conditions around a cover's sources and its file: a source changed
// while the cover is made, names of the longest length, two covers to one
// name at once, a cover process killed while it writes. Each case has a
// loose bound on its time and memory (this is not a benchmark).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "cover/output_files.h"
#include "cover/pipeline.h"
#include "cover/sheet_layout.h"
#include "support/build_paths.h"
#include "support/cover_fixtures.h"
#include "support/no_leftovers.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeBound = std::chrono::seconds(60);
constexpr long kMemoryBoundKB = 2L * 1024 * 1024;  // 2 GB peak for the whole test program

long PeakMemoryKB() {
  rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The program's own cover steps, with a point inside the writing of the
// cover (after the pages are imported, before the document is written) and
// one before the sources are prepared, where a test acts.
class HookedSteps final : public CoverSteps {
 public:
  HookedSteps(std::unique_ptr<CoverSteps> program, std::function<void()> beforePrepare,
              std::function<void()> whileWriting)
      : program_(std::move(program)),
        beforePrepare_(std::move(beforePrepare)),
        whileWriting_(std::move(whileWriting)) {}
  Result<CoverParams> checkSourcePaths(const CoverParams& p) const override {
    return program_->checkSourcePaths(p);
  }
  Result<PreparedSources> prepareImporterCompat(const CoverParams& p) const override {
    if (beforePrepare_) beforePrepare_();
    return program_->prepareImporterCompat(p);
  }
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch& watch) const override {
    return program_->typesetAutoSpines(p, watch);
  }
  Result<std::string> composeSheets(const CoverParams& p, const CoverWatch& watch) const override {
    return CreateCover(p, watch, whileWriting_);
  }
  std::string restoreOutputLocation(const std::string& written,
                                    const std::vector<spaceFixPair>& fixes,
                                    const CoverParams& p) const override {
    return program_->restoreOutputLocation(written, fixes, p);
  }
  void openCover(const std::string&) const override {}

 private:
  std::unique_ptr<CoverSteps> program_;
  std::function<void()> beforePrepare_, whileWriting_;
};

// `sets` sets of the worked example's three pages.
CoverParams ManySets(const std::string& source, int sets) {
  CoverParams p = testing::WorkedExampleRequest(source);
  std::vector<CoverPageItem> one = p.CoverPages;
  p.CoverPages.clear();
  for (int s = 0; s < sets; ++s) p.CoverPages.insert(p.CoverPages.end(), one.begin(), one.end());
  p.Thicknesses.assign(static_cast<size_t>(sets), p.Thickness);
  return p;
}

// A source as users have it: written a while ago.
void AgeFile(const std::string& path) {
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

// The folder's entries, sorted, without the program's configuration file.
std::vector<std::string> SortedEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(dir)) {
    if (name != "quarvel.cfg") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int PageCount(const std::string& pdf) {
  auto r = testing::RunCommand({"qpdf", "--show-npages", pdf});
  return r.exitCode == 0 ? std::stoi(r.out) : -1;
}

// The first page's width in millimetres (pdfinfo), or 0.
double PageWidthMM(const std::string& pdf) {
  auto r = testing::RunCommand({"pdfinfo", pdf});
  const size_t at = r.out.find("Page size:");
  if (r.exitCode != 0 || at == std::string::npos) return 0;
  return std::atof(r.out.c_str() + at + 10) * 25.4 / 72;
}

class ReliabilitySources : public testing::NoLeftoversTest {
 protected:
  App app{AppOptions{dir.File("quarvel.cfg")}};
};

// A source replaced (by rename) or rewritten in place while its cover is made
// stops the cover with the Korean message; the earlier cover stays as it
// was. Untouched, the same request makes its cover.
TEST_F(ReliabilitySources, ASourceChangedDuringTheCoverStopsIt) {
  const std::string source = dir.File("book.pdf");
  const std::string other = dir.File("other.pdf");
  enum When { kNever, kBeforeImport, kWhileWriting };
  struct Case {
    const char* name;
    When when;
    std::function<void()> change;
  };
  auto replaceByRename = [&] {
    testing::WriteWorkedExampleSource(other);
    ASSERT_EQ(::rename(other.c_str(), source.c_str()), 0);
  };
  auto overwriteInPlace = [&] {
    testing::FixturePage big = testing::PageOfMM(300, 400);
    testing::WriteFixturePdf(other, {big, big, big});
    auto bytes = ReadFile(other);
    ASSERT_TRUE(bytes.ok());
    ASSERT_TRUE(WriteNoFollow(source, *bytes).ok());  // the same file, truncated and rewritten
    RemoveQuietly(other);
  };
  auto overwriteWithOnePage = [&] {
    testing::WriteFixturePdf(other, {testing::PageOfMM(100, 100)});
    auto bytes = ReadFile(other);
    ASSERT_TRUE(bytes.ok());
    ASSERT_TRUE(WriteNoFollow(source, *bytes).ok());
    RemoveQuietly(other);
  };
  auto scribbleSameLength = [&] {
    auto size = StatFile(source);
    ASSERT_TRUE(size.ok());
    const int fd = ::open(source.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string junk(size->size / 2, '\0');
    ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(size->size / 4)),
              static_cast<ssize_t>(junk.size()));
    ::close(fd);
  };
  const Case cases[] = {
      {"untouched", kNever, nullptr},
      {"replaced by rename before the pages are imported", kBeforeImport, replaceByRename},
      {"replaced by rename while the cover is written", kWhileWriting, replaceByRename},
      {"overwritten in place before the pages are imported", kBeforeImport, overwriteInPlace},
      {"overwritten in place while the cover is written", kWhileWriting, overwriteInPlace},
      {"overwritten in place by a shorter file before the pages are imported", kBeforeImport,
       overwriteWithOnePage},
      {"bytes rewritten in place, same length, while written", kWhileWriting, scribbleSameLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = Clock::now();
    testing::WriteWorkedExampleSource(source);
    AgeFile(source);
    const CoverParams request = ManySets(source, 40);
    const std::string cover = coverOutputFile(request);
    ASSERT_TRUE(WriteFileWhole(cover, "earlier cover").ok());

    HookedSteps steps(app.quietCoverSteps(), c.when == kBeforeImport ? c.change : nullptr,
                      c.when == kWhileWriting ? c.change : nullptr);
    testing::RecordedCrashes crashes;
    auto made = makeCoverInternal(steps, crashes.sink(), false, request);
    if (c.when == kNever) {
      ASSERT_TRUE(made.ok()) << made.error().message();
      EXPECT_EQ(*made, cover);
      EXPECT_EQ(PageCount(cover), 40);
    } else {
      ASSERT_FALSE(made.ok()) << "a cover was made from a changed source";
      EXPECT_EQ(made.error().message(), "원고 파일이 표지를 만드는 동안 바뀌었습니다: " + source);
      EXPECT_EQ(ReadFile(cover).value(), "earlier cover");
    }
    EXPECT_EQ(SortedEntries(dir.path()),
              (std::vector<std::string>{BaseName(source), BaseName(cover)}));
    RemoveQuietly(cover);
    EXPECT_LT(Clock::now() - started, kTimeBound);
  }
  EXPECT_LT(PeakMemoryKB(), kMemoryBoundKB);
}

// n syllables of a Korean title.
std::string KoreanTitle(size_t n) {
  const std::string syllables[] = {"표", "지", "원", "고", "책", "길", "빛"};
  std::string t;
  for (size_t i = 0; i < n; ++i) t += syllables[i % 7];
  return t;
}

// Sources of the longest names get their covers, under names the folder
// takes that keep the thickness or set count and "표지".
TEST_F(ReliabilitySources, SourcesOfTheLongestNamesGetTheirCovers) {
  struct Case {
    const char* name;
    std::string title;
    int sets;
    std::string tail;
  };
  const Case cases[] = {
      {"a 77-syllable Korean title", KoreanTitle(77), 1, "_(10mm)_표지.pdf"},
      {"a 255-byte source name", "ab" + KoreanTitle(83), 1, "_(10mm)_표지.pdf"},
      {"a 255-byte source name, three sets", "ab" + KoreanTitle(83), 3, "_표지(3세트).pdf"},
      {"a 255-byte Latin name", std::string(251, 'n'), 2, "_표지(2세트).pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = Clock::now();
    const std::string source = dir.File(c.title + ".pdf");
    ASSERT_LE(BaseName(source).size(), 255u);
    testing::WriteWorkedExampleSource(source);
    auto made = app.makeCoverInternal(false, ManySets(source, c.sets));
    ASSERT_TRUE(made.ok()) << made.error().message();
    const std::string name = BaseName(*made);
    EXPECT_LE(name.size(), 255u);
    ASSERT_GT(name.size(), c.tail.size());
    EXPECT_EQ(name.substr(name.size() - c.tail.size()), c.tail);
    EXPECT_EQ(c.title.rfind(name.substr(0, name.size() - c.tail.size()), 0), 0u);
    EXPECT_EQ(PageCount(*made), c.sets);
    RemoveQuietly(*made);
    RemoveQuietly(source);
    EXPECT_EQ(SortedEntries(dir.path()), std::vector<std::string>{}) << "nothing partial left";
    EXPECT_LT(Clock::now() - started, kTimeBound);
  }
  EXPECT_LT(PeakMemoryKB(), kMemoryBoundKB);
}

// Covers to one name made at the same time, on threads of their own as the
// hosts run calls, each give a file of their own.
TEST_F(ReliabilitySources, CoversToOneNameAtOnceGiveAFileEach) {
  const std::string source = dir.File("book.pdf");
  testing::WriteWorkedExampleSource(source);
  for (int covers : {2, 4}) {
    SCOPED_TRACE(covers);
    const auto started = Clock::now();
    std::vector<Result<std::string>> results(static_cast<size_t>(covers), Error("not run"));
    // Cover k starts cover k + 1 on another thread while its own file is
    // being written, and waits for it before it writes on.
    std::function<void(int)> run = [&](int k) {
      HookedSteps steps(app.quietCoverSteps(), nullptr, [&, k] {
        if (k + 1 < covers) std::thread(run, k + 1).join();
      });
      testing::RecordedCrashes crashes;
      results[static_cast<size_t>(k)] =
          makeCoverInternal(steps, crashes.sink(), false, ManySets(source, 5 + k));
    };
    run(0);
    std::set<std::string> files;
    for (int k = 0; k < covers; ++k) {
      const auto& r = results[static_cast<size_t>(k)];
      ASSERT_TRUE(r.ok()) << r.error().message();
      files.insert(*r);
      EXPECT_EQ(PageCount(*r), 5 + k) << "each file is its own cover";
    }
    EXPECT_EQ(files.size(), static_cast<size_t>(covers));
    for (const std::string& f : files) RemoveQuietly(f);
    EXPECT_EQ(SortedEntries(dir.path()), std::vector<std::string>{"book.pdf"});
    EXPECT_LT(Clock::now() - started, kTimeBound);
  }
  EXPECT_LT(PeakMemoryKB(), kMemoryBoundKB);
}

// The same between two processes: a cover made while another process writes
// a cover of that name takes the next numbered name, and both files stand.
TEST_F(ReliabilitySources, CoversToOneNameFromTwoProcessesGiveAFileEach) {
  const auto started = Clock::now();
  const std::string source = dir.File("book.pdf");
  testing::WriteWorkedExampleSource(source);
  // Two covers of one name, told apart by their spines (10 and 20 mm).
  const CoverParams first = ManySets(source, 5);
  CoverParams second = first;
  second.Thickness = 20;
  second.Thicknesses.assign(second.Thicknesses.size(), 20);
  const std::string cover = coverOutputFile(first);
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    HookedSteps steps(app.quietCoverSteps(), nullptr, [&] {
      char c = 0;
      (void)!::write(ready[1], "w", 1);
      (void)!::read(go[0], &c, 1);
    });
    testing::RecordedCrashes crashes;
    auto made = makeCoverInternal(steps, crashes.sink(), false, first);
    ::_exit(made.ok() && *made == cover ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char got = 0;
  ASSERT_EQ(::read(ready[0], &got, 1), 1) << "the other process is writing its cover";
  ASSERT_EQ(coverOutputFile(second), cover);
  const std::string numbered = nextCoverOutputPath(cover, 1);
  auto made = app.makeCoverInternal(false, second);
  (void)!::write(go[1], "g", 1);
  ::close(go[1]);
  ::close(ready[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(made.ok()) << made.error().message();
  EXPECT_NE(*made, cover);
  EXPECT_EQ(*made, numbered);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's cover";
  EXPECT_EQ(PageCount(cover), 5);
  EXPECT_EQ(PageCount(*made), 5);
  EXPECT_NEAR(PageWidthMM(*made) - PageWidthMM(cover), 10, 0.5) << "each file is its own cover";
  EXPECT_EQ(SortedEntries(dir.path()),
            (std::vector<std::string>{"book.pdf", BaseName(cover), BaseName(*made)}));
  EXPECT_LT(Clock::now() - started, kTimeBound);
  EXPECT_LT(PeakMemoryKB(), kMemoryBoundKB);
}

// A cover process killed with SIGKILL while it writes leaves its partial
// cover, its claim on the name and its temporary folder; the next run of the
// program removes them all: a start that makes no cover, or a cover (which
// leaves only itself), also after several kills in a row.
TEST_F(ReliabilitySources, AKilledCoverLeavesNothingAfterTheNextRun) {
  const std::string source = dir.File("book.pdf");
  testing::WriteWorkedExampleSource(source);
  const CoverParams request = ManySets(source, 20);
  for (int kills : {1, 3}) {
    SCOPED_TRACE(kills);
    const auto started = Clock::now();
    for (int k = 0; k < kills; ++k) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        // Its temporary folder, as a cover with temporary files (typeset
        // spines, converted sources) has it while it writes.
        if (!ProcessTempDir()) ::_exit(2);
        HookedSteps steps(app.quietCoverSteps(), nullptr, [&] {
          (void)!::write(ready[1], "w", 1);
          for (;;) ::pause();
        });
        testing::RecordedCrashes crashes;
        (void)makeCoverInternal(steps, crashes.sink(), false, request);
        ::_exit(1);
      }
      ::close(ready[1]);
      char got = 0;
      ASSERT_EQ(::read(ready[0], &got, 1), 1) << "the child reached the writing";
      ::close(ready[0]);
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    }
    const std::string partialPrefix = ".quarvel-";
    auto leftovers = [&] {
      int n = 0;
      for (const std::string& name : FolderEntries(dir.path())) n += name.rfind(partialPrefix, 0) == 0;
      return n;
    };
    auto processFolders = [&] {
      int n = 0;
      for (const std::string& name : FolderEntries(tmp.path())) n += ProcessTempDirOwner(name) != 0;
      return n;
    };
    // Each cover removed what the runs killed before it had left: what is
    // left is the last one's partial cover, the claim on the name and its
    // temporary folder.
    EXPECT_EQ(leftovers(), 2) << "the last kill's partial cover and the claim";
    EXPECT_EQ(processFolders(), 1) << "the last kill's temporary folder";

    const std::string cover = coverOutputFile(request);
    if (kills == 1) {
      // A start of the program, which makes no cover.
      auto r = testing::RunCommand(
          {testing::QuarvelBinary(), "call", "CalcThickness", "[200,94,true]"});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(leftovers(), 0);
      EXPECT_EQ(processFolders(), 0);
      EXPECT_EQ(SortedEntries(dir.path()), std::vector<std::string>{"book.pdf"});
    } else {
      // A cover to the same name.
      Json args = Json::array({EncodeJson(request)});
      auto r = testing::RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", "-"},
                                   args.dump());
      ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
      EXPECT_EQ(leftovers(), 0);
      EXPECT_EQ(processFolders(), 0);
      EXPECT_EQ(SortedEntries(dir.path()), (std::vector<std::string>{"book.pdf", BaseName(cover)}));
      EXPECT_EQ(PageCount(cover), 20);
      RemoveQuietly(cover);
    }
    EXPECT_LT(Clock::now() - started, kTimeBound);
  }
  EXPECT_LT(PeakMemoryKB(), kMemoryBoundKB);
}

}  // namespace
}  // namespace quarvel
