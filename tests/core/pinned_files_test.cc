#include "core/pinned_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// A source as users have them: written a while ago.
void WriteOldFile(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileWhole(path, bytes).ok());
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

void RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(PinnedFiles, TellsEveryWayAFileChangesUnderItsName) {
  ScratchDir dir;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    bool changed;
  };
  const Case cases[] = {
      {"left alone", [](const std::string&) {}, false},
      {"read", [](const std::string& p) { (void)ReadFile(p); }, false},
      {"replaced by rename with the same bytes",
       [&](const std::string& p) {
         WriteOldFile(dir.File("new"), "0123456789");
         ASSERT_EQ(::rename(dir.File("new").c_str(), p.c_str()), 0);
       },
       true},
      {"rewritten in place, same length", [](const std::string& p) { RewriteInPlace(p, "abcdefghij"); },
       true},
      {"grown", [](const std::string& p) { ASSERT_TRUE(AppendNoFollow(p, "more").ok()); }, true},
      {"cut short", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 3), 0); }, true},
      {"removed", [](const std::string& p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("book.pdf");
    const std::string other = dir.File("other.pdf");
    WriteOldFile(path, "0123456789");
    WriteOldFile(other, "other");
    PinnedFiles pinned;
    ASSERT_TRUE(pinned.Add(other).ok());
    ASSERT_TRUE(pinned.Add(path).ok());
    ASSERT_TRUE(pinned.Add(path).ok());  // held once
    c.change(path);
    auto changed = pinned.FirstChanged();
    EXPECT_EQ(changed.has_value(), c.changed);
    if (changed) {
      EXPECT_EQ(*changed, path);
    }
  }
}

// Readers given the read path see the version that was opened, whatever the
// name holds now; a path that is not held is read as it is.
TEST(PinnedFiles, ReadsTheOpenedVersionAfterTheNameIsGivenToAnother) {
  ScratchDir dir;
  const std::string path = dir.File("book.pdf");
  WriteOldFile(path, "old version");
  PinnedFiles pinned;
  ASSERT_TRUE(pinned.Add(path).ok());
  WriteOldFile(dir.File("new"), "new version, longer");
  ASSERT_EQ(::rename(dir.File("new").c_str(), path.c_str()), 0);

  EXPECT_EQ(ReadFile(pinned.ReadPath(path)).value(), "old version");
  EXPECT_EQ(ReadFile(path).value(), "new version, longer");
  EXPECT_EQ(pinned.ReadPath(dir.File("x.pdf")), dir.File("x.pdf"));
  EXPECT_EQ(pinned.OpenFileOf(dir.File("x.pdf")), -1);
}

TEST(PinnedFiles, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  PinnedFiles pinned;
  for (const std::string& path : {dir.path(), dir.File("pipe"), dir.File("missing.pdf")}) {
    EXPECT_FALSE(pinned.Add(path).ok()) << path;
  }
  EXPECT_FALSE(pinned.FirstChanged().has_value());
}

}  // namespace
}  // namespace quarvel
