// Every seed of the fuzzers and every input that once made one fail runs
// through its target in the ordinary test run (tests/fuzz/corpus/TARGET/
// and tests/fuzz/crashes/TARGET/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/files.h"
#include "fuzz/targets/fuzz_targets.h"
#include "pdfinput/page_info.h"
#include "support/build_paths.h"

namespace quarvel::fuzz {
namespace {

namespace fs = std::filesystem;

class FuzzCorpus : public ::testing::TestWithParam<NamedTarget> {};

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_P(FuzzCorpus, EverySeedAndPastCrashHolds) {
  const NamedTarget& target = GetParam();
  const fs::path root = testing::SourceDir() / "tests" / "fuzz";
  auto seeds = FilesIn(root / "corpus" / target.name);
  EXPECT_GE(seeds.size(), 3u) << "the fuzzer needs a few seeds to start from";
  auto crashes = FilesIn(root / "crashes" / target.name);
  seeds.insert(seeds.end(), crashes.begin(), crashes.end());
  for (const fs::path& file : seeds) {
    auto bytes = ReadFile(file.string());
    ASSERT_TRUE(bytes.ok()) << file;
    EXPECT_EQ(target.run(*bytes), "") << file;
  }
}

// The page-information seeds reach the page list, not only the one error
// message: the fuzzer starts from files that are read.
TEST(FuzzSeeds, PageInfoSeedsReachThePageList) {
  const auto seeds = FilesIn(testing::SourceDir() / "tests" / "fuzz" / "corpus" / "page_info_reader");
  size_t read = 0;
  for (const fs::path& file : seeds) {
    auto pages = ReadPdfPages(file.string());
    if (pages.ok() && !pages->empty()) ++read;
  }
  EXPECT_GE(read, 3u) << "of " << seeds.size() << " seeds";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(AllTargets()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel::fuzz
