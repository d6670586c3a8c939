// The cache folder of page pictures keeps its budget while a run writes to
// it, not only when a run starts, also when other runs left files there;
// what was written last is still there to be read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "core/files.h"
#include "render/picture_cache.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

uint64_t FolderBytes(const std::string& folder) {
  uint64_t total = 0;
  for (const FolderFile& f : FolderFiles(folder)) total += f.facts.size;
  return total;
}

std::shared_ptr<const Picture> PictureOf(size_t size, char fill) {
  auto p = std::make_shared<Picture>();
  p->width = 10;
  p->height = 10;
  p->bytes = std::string(size, fill);
  return p;
}

struct BudgetCase {
  const char* name;
  uint64_t budget;
  size_t pictureBytes;
  int pictures;
  int leftByEarlierRun;  // files of the same size already there
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class ReliabilityPictureCache : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(ReliabilityPictureCache, TheFolderStaysWithinItsBudgetWhileWritten) {
  const BudgetCase& c = GetParam();
  ScratchDir dir;
  const std::string folder = dir.File("pages");
  ASSERT_TRUE(MakeDirAll(folder, 0755));
  for (int i = 0; i < c.leftByEarlierRun; ++i) {
    const std::string file = folder + "/earlier" + std::to_string(i) + ".pic";
    ASSERT_TRUE(WriteFileWhole(file, std::string(c.pictureBytes, 'e')));
    // Older than anything this run writes.
    struct timespec at[2] = {{1000 + i, 0}, {1000 + i, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), at, 0), 0);
  }
  PictureCache cache(1 << 10, folder, c.budget);  // memory holds almost nothing
  EXPECT_LE(FolderBytes(folder), c.budget) << "at start";
  uint64_t written = 0;
  for (int i = 0; i < c.pictures; ++i) {
    const std::string key = "page#" + std::to_string(i);
    cache.Put(key, PictureOf(c.pictureBytes, static_cast<char>('a' + i % 26)));
    written += c.pictureBytes;
    ASSERT_LE(FolderBytes(folder), c.budget) << "after picture " << i;
  }
  EXPECT_GT(written, 2 * c.budget) << "the run writes well past the budget";
  // The last picture is read back by a later run from the folder.
  PictureCache later(1 << 10, folder, c.budget);
  const std::string last = "page#" + std::to_string(c.pictures - 1);
  auto got = later.Get(last);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, PictureOf(c.pictureBytes, static_cast<char>('a' + (c.pictures - 1) % 26))->bytes);
}

INSTANTIATE_TEST_SUITE_P(
    ReliabilityBudgets, ReliabilityPictureCache,
    ::testing::Values(BudgetCase{"ManySmallPictures", 64 << 10, 1500, 200, 0},
                      BudgetCase{"FewLargePictures", 1 << 20, 300 << 10, 12, 0},
                      BudgetCase{"AfterAnEarlierRunFilledIt", 64 << 10, 4000, 60, 15}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvel
