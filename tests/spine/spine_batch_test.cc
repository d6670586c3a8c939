// Spines typeset many at once: the same files as one by one, whatever the
// number of workers; the font read once; a spine that fails leaves the
// others; the workers run every job once and no more at a time than there are.
#include "spine/spine_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/json_fields.h"
#include "support/build_paths.h"
#include "support/fonts.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// A file's bytes without the moment it was written, the one part of a spine
// that depends on the clock.
std::string BytesBesidesDate(const std::string& path) {
  auto bytes = ReadFile(path);
  EXPECT_TRUE(bytes.ok()) << path;
  static const std::regex date(R"(/CreationDate \(D:[0-9Z'+-]*\))");
  return std::regex_replace(bytes.ok() ? bytes.value() : "", date, "");
}

std::string TextOf(const std::string& pdf) {
  std::string out;
  for (char c : testing::RunCommand({"pdftotext", pdf, "-"}).out) {
    if (c != '\n' && c != ' ' && c != '\f') out += c;
  }
  return out;
}

TEST(SpineBatch, ParallelGivesTheSameFilesAsOneByOne) {
  testing::TempDirOverride tmp;
  // Spines that use every part of the setting.
  std::vector<SpineTextRequest> kinds;
  SpineTextRequest full = testing::TitleRequest("한국 문학\nA-1", 14.5, 257);
  full.Subtitle = "개정판";
  full.Date = "2024년 3월 15일";
  full.Organization = "한빛출판사\n문학연구소";
  full.BleedMM = 3;
  full.MarginMM = 20;
  kinds.push_back(full);
  kinds.push_back(testing::TitleRequest("얇은 책", 2.5));
  SpineTextRequest org = testing::TitleRequest("", 8, 210);
  org.Organization = "기관";
  kinds.push_back(org);
  kinds.push_back(testing::TitleRequest("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF"));
  kinds.push_back(testing::TitleRequest("Large Print (L)", 40, 300));

  // Each alone in a process of its own: the font read for it alone, nothing
  // shared with another spine.
  std::vector<std::string> alone;
  for (const SpineTextRequest& r : kinds) {
    auto run = testing::RunCommand({testing::QuarvelBinary(), "call", "GenerateSpineFromText",
                           Json::array({EncodeJson(r)}).dump()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string path = Json::parse(run.out).value("filePath", "");
    EXPECT_FALSE(TextOf(path).empty());
    alone.push_back(BytesBesidesDate(path));
  }

  // The kinds over and over, so that workers set them side by side.
  std::vector<SpineTextRequest> many;
  for (int round = 0; round < 100; ++round) many.insert(many.end(), kinds.begin(), kinds.end());
  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " workers");
    SpineWorkers workers(threads);
    SpineFontCache cache;
    auto spines = TypesetSpines(many, SystemFontLocator(), Listing::kWhileWriting, workers, cache);
    ASSERT_EQ(spines.size(), many.size());
    std::set<std::string> paths;
    for (size_t i = 0; i < spines.size(); ++i) {
      ASSERT_TRUE(spines[i].ok()) << i << ": " << spines[i].error().message();
      paths.insert(spines[i]->path);
      EXPECT_TRUE(BytesBesidesDate(spines[i]->path) == alone[i % kinds.size()]) << "spine " << i;
    }
    EXPECT_EQ(paths.size(), many.size());
  }
}

// Reads through the disk and counts the reads of each file.
class CountingReader : public FontFileReader {
 public:
  Result<std::string> Read(const std::string& path) const override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++reads_[path];
    }
    return DiskFontFiles().Read(path);
  }
  int reads(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = reads_.find(path);
    return it == reads_.end() ? 0 : it->second;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, int> reads_;
};

TEST(SpineBatch, TheFontIsReadOnce) {
  testing::TempDirOverride tmp;
  const KoreanFontFiles system = SystemFontLocator().KoreanUIFontFiles().value();
  ASSERT_FALSE(system.bold.empty());
  struct Case {
    const char* name;
    int rounds;     // one after the other
    int callers;    // at once in each round
    int perCaller;  // spines each caller asks for
    bool rewriteRegular;  // the regular face's file written again between rounds
    int wantRegular, wantBold;
  };
  const Case cases[] = {
      {"one cover's spines", 1, 1, 40, false, 1, 1},
      {"single spines from many callers at once", 1, 16, 1, false, 1, 1},
      {"covers one after the other", 3, 1, 10, false, 1, 1},
      {"many covers at once", 2, 4, 10, false, 1, 1},
      {"the regular face rewritten between covers", 2, 1, 10, true, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const KoreanFontFiles files{dir.File("regular.ttf"), dir.File("bold.ttf")};
    std::filesystem::copy_file(system.regular, files.regular);
    std::filesystem::copy_file(system.bold, files.bold);
    const testing::FixedLocator fonts(files);
    CountingReader reader;
    SpineFontCache cache(reader);
    SpineWorkers workers(4);
    std::atomic<int> typeset{0};
    for (int round = 0; round < c.rounds; ++round) {
      if (round > 0 && c.rewriteRegular) {
        std::ofstream(files.regular, std::ios::app) << std::string(16, '\0');
      }
      std::vector<std::thread> callers;
      for (int k = 0; k < c.callers; ++k) {
        callers.emplace_back([&] {
          std::vector<SpineTextRequest> requests(c.perCaller, testing::TitleRequest("가나다"));
          for (auto& r : TypesetSpines(requests, fonts, Listing::kWhileWriting, workers, cache)) {
            if (r.ok()) ++typeset;
          }
        });
      }
      for (auto& t : callers) t.join();
    }
    EXPECT_EQ(typeset.load(), c.rounds * c.callers * c.perCaller);
    EXPECT_EQ(reader.reads(files.regular), c.wantRegular);
    EXPECT_EQ(reader.reads(files.bold), c.wantBold);
  }
}

TEST(SpineBatch, AFailingSpineLeavesTheOthers) {
  testing::TempDirOverride tmp;
  constexpr size_t kSpines = 10;
  const std::set<size_t> cases[] = {{}, {0}, {4}, {kSpines - 1}, {0, 1, 2, 3, 5, 6, 7, 8, 9}};
  for (const std::set<size_t>& blank : cases) {
    SCOPED_TRACE(::testing::PrintToString(blank));
    std::vector<SpineTextRequest> requests;
    for (size_t i = 0; i < kSpines; ++i) {
      requests.push_back(testing::TitleRequest(blank.count(i) ? " \u3000" : "제목" + std::to_string(i)));
    }
    auto spines = TypesetSpines(requests, SystemFontLocator());
    ASSERT_EQ(spines.size(), kSpines);
    for (size_t i = 0; i < kSpines; ++i) {
      if (blank.count(i)) {
        ASSERT_FALSE(spines[i].ok()) << i;
        EXPECT_EQ(spines[i].error().message(), "책등에 넣을 앞면 글자를 찾지 못했습니다");
        continue;
      }
      ASSERT_TRUE(spines[i].ok()) << i << ": " << spines[i].error().message();
      EXPECT_EQ(TextOf(spines[i]->path), "제목" + std::to_string(i));
    }
  }
  // Without a font every spine says so.
  auto none = TypesetSpines({testing::TitleRequest("가"), testing::TitleRequest("나")}, testing::NoFont());
  ASSERT_EQ(none.size(), 2u);
  for (const auto& r : none) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "한글 글꼴을 읽지 못했습니다: 없음");
  }
}

TEST(SpineWorkers, EveryJobOnceAndNoMoreAtATimeThanWorkers) {
  struct Case {
    unsigned threads;
    int callers;
    size_t jobs;
  };
  const Case cases[] = {{1, 1, 20}, {1, 4, 25}, {4, 6, 40}, {8, 1, 0}, {3, 12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " workers, " + std::to_string(c.callers) +
                 " callers of " + std::to_string(c.jobs));
    SpineWorkers workers(c.threads);
    std::atomic<int> running{0}, most{0};
    std::vector<std::vector<std::atomic<int>>> runs(c.callers);
    for (auto& r : runs) r = std::vector<std::atomic<int>>(c.jobs);
    std::atomic<int> unfinished{0};  // callers that returned before all their jobs ended
    std::vector<std::thread> callers;
    for (int k = 0; k < c.callers; ++k) {
      callers.emplace_back([&, k] {
        workers.Run(c.jobs, [&, k](size_t i) {
          int now = ++running;
          for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          ++runs[k][i];
          --running;
        });
        for (size_t i = 0; i < c.jobs; ++i) {
          if (runs[k][i].load() != 1) ++unfinished;
        }
      });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(unfinished.load(), 0);
    EXPECT_LE(most.load(), static_cast<int>(c.threads));
  }
}

}  // namespace
}  // namespace quarvel
