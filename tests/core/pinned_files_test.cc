/*
 * Checks that files, once added, are held open, so that a later change under their names is
 * noticed and readers still get the version that was opened. ReadPath leads a reader to the held
 * file, and Named turns such paths in messages back into the names the files were added by. The
 * tests change real files in a scratch folder between Add and the check.
 */
#include "core/pinned_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// A source as users have them: written a while ago.
void WriteOldFile(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileWhole(path, bytes).ok());
  // Access and modification time, in that order. Both lie far in the past, so a later write shows
  // a different modification time even when it follows at once.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
}

// Opens without O_TRUNC and writes from offset 0, so the inode stays the same and, with bytes of
// equal length, so does the size.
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
         // Bytes, size and modification time all equal the original's, so a check of those alone
         // would miss this change; the inode is a different one.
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
    // All cases share one folder, and writing both files again undoes what the previous case did
    // to them.
    WriteOldFile(path, "0123456789");
    WriteOldFile(other, "other");
    PinnedFiles pinned;
    // Added first and never changed, so FirstChanged has to pass over it and name the other file.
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
  // The old file has no name left after this; its data lasts only because pinned still holds it
  // open.
  ASSERT_EQ(::rename(dir.File("new").c_str(), path.c_str()), 0);

  EXPECT_EQ(ReadFile(pinned.ReadPath(path)).value(), "old version");
  EXPECT_EQ(ReadFile(path).value(), "new version, longer");
  EXPECT_EQ(pinned.ReadPath(dir.File("x.pdf")), dir.File("x.pdf"));
  EXPECT_EQ(pinned.OpenFileOf(dir.File("x.pdf")), -1);
}

// Messages of readers name held files by their own paths, whatever their
// open files' numbers; other text is left as it is.
TEST(PinnedFiles, MessagesNameHeldFilesByTheirPaths) {
  ScratchDir dir;
  PinnedFiles pinned;
  std::vector<std::string> paths;
  // All twelve stay open together, so their descriptor numbers differ and can run from one digit
  // into two. A number has to be matched whole: if 9 were held, matching by prefix would also
  // rewrite "/proc/self/fd/999999".
  for (int i = 0; i < 12; ++i) {
    paths.push_back(dir.File("s" + std::to_string(i) + ".pdf"));
    WriteOldFile(paths.back(), "x");
    ASSERT_TRUE(pinned.Add(paths.back()).ok());
  }
  struct Case {
    std::string text, want;
  };
  const std::string first = pinned.ReadPath(paths[0]), last = pinned.ReadPath(paths[11]);
  const Case cases[] = {
      {first + ": not a PDF", paths[0] + ": not a PDF"},
      {"(" + last + ", " + first + ")", "(" + paths[11] + ", " + paths[0] + ")"},
      {last + last, paths[11] + paths[11]},
      {"/proc/self/fd/999999: x", "/proc/self/fd/999999: x"},
      {"/proc/self/fd/: x", "/proc/self/fd/: x"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(pinned.Named(c.text), c.want) << c.text;
}

TEST(PinnedFiles, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  // A plain blocking open of a pipe for reading waits for a writer, so an Add that opened it that
  // way would hang here.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  PinnedFiles pinned;
  for (const std::string& path : {dir.path(), dir.File("pipe"), dir.File("missing.pdf")}) {
    EXPECT_FALSE(pinned.Add(path).ok()) << path;
  }
  // A refused path must not stay in the list, or the missing file would be reported as changed.
  EXPECT_FALSE(pinned.FirstChanged().has_value());
}

}  // namespace
}  // namespace quarvel
