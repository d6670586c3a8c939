#include "cover/source_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/paths.h"
#include "support/cover_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

CoverParams FirstFrom(const std::string& path) {
  CoverParams p;
  const CoverPageItem item = testing::PageItem(path, "1");
  p.CoverPages = {item, item, item};
  return p;
}

TEST(EnsurePdfPathUsable, TrimsAndChecks) {
  ScratchDir dir;
  std::string file = dir.File("a.pdf");
  ASSERT_TRUE(WriteFileWhole(file, "x").ok());
  EXPECT_EQ(ensurePdfPathUsable("  " + file + "\t").value(), file);
  EXPECT_EQ(ensurePdfPathUsable("   ").value(), "");
  EXPECT_EQ(ensurePdfPathUsable(" None ").value(), "None");
  auto missing = ensurePdfPathUsable(" " + dir.File("b.pdf"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "파일을 찾을 수 없습니다: " + dir.File("b.pdf"));
  auto folder = ensurePdfPathUsable(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message(), "파일을 찾을 수 없습니다: " + dir.path());

  CoverParams p = FirstFrom(" " + file);
  p.CoverPages[1].FilePath = "None";
  auto fixed = fixCoverParamsPaths(p);
  ASSERT_TRUE(fixed.ok());
  EXPECT_EQ(fixed->CoverPages[0].FilePath, " " + file);  // not replaced by its trimmed form
  p.CoverPages[2].FilePath = dir.File("gone.pdf");
  auto bad = fixCoverParamsPaths(p);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), "파일을 찾을 수 없습니다: " + dir.File("gone.pdf"));
  // A "blank" page is never read, so its file need not exist.
  p.CoverPages[2].PageLabel = "blank";
  EXPECT_TRUE(fixCoverParamsPaths(p).ok());
}

TEST(RestoreCoverOutputLocation, MovesCoverBesideTheSource) {
  ScratchDir books, temp;
  std::string source = books.File("novel.pdf");
  std::string substitute = temp.File("s123.pdf");
  auto writeCover = [&] {
    std::string written = temp.File("s123_(10mm)_표지.pdf");
    EXPECT_TRUE(WriteFileWhole(written, "cover").ok());
    return written;
  };
  std::vector<spaceFixPair> fixes = {{source, substitute}};

  std::string written = writeCover();
  std::string moved = restoreCoverOutputLocation(written, fixes, FirstFrom(substitute));
  EXPECT_EQ(moved, books.File("novel_(10mm)_표지.pdf"));
  EXPECT_EQ(ReadFile(moved).value(), "cover");
  EXPECT_FALSE(FileExists(written));

  // An existing cover beside the source is never overwritten.
  written = writeCover();
  EXPECT_EQ(restoreCoverOutputLocation(written, fixes, FirstFrom(substitute)),
            books.File("novel_(10mm)_표지_1.pdf"));

  // Paths that differ only in letter case still match.
  written = writeCover();
  std::vector<spaceFixPair> upper = {{source, temp.File("S123.PDF")}};
  EXPECT_EQ(restoreCoverOutputLocation(written, upper, FirstFrom(substitute)),
            books.File("novel_(10mm)_표지_2.pdf"));

  // A substitution of another page does not move the cover.
  written = writeCover();
  std::vector<spaceFixPair> otherPage = {{books.File("spine.pdf"), temp.File("s999.pdf")}};
  EXPECT_EQ(restoreCoverOutputLocation(written, otherPage, FirstFrom(substitute)), written);
  EXPECT_EQ(restoreCoverOutputLocation(written, {}, FirstFrom(substitute)), written);
  EXPECT_EQ(restoreCoverOutputLocation("", fixes, FirstFrom(substitute)), "");
}

// A cover made from a substitute with a short name, moved beside a source of
// the longest name, gets a name that folder takes, keeping its form; the
// next one its numbered variant.
TEST(RestoreCoverOutputLocation, SourcesOfTheLongestNamesGetNamesTheFolderTakes) {
  ScratchDir books, temp;
  std::string title;
  while (title.size() + 3 <= 251) title += "책";
  const std::string source = books.File(title + ".pdf");
  ASSERT_TRUE(WriteFileWhole(source, "x").ok()) << "a source name of " << title.size() + 4;
  const std::string substitute = temp.File("s1.pdf");
  const std::vector<spaceFixPair> fixes = {{source, substitute}};
  for (const std::string tail : {"_(10mm)_표지.pdf", "_(10mm)_표지_1.pdf"}) {
    SCOPED_TRACE(tail);
    const std::string written = temp.File("s1_(10mm)_표지.pdf");
    ASSERT_TRUE(WriteFileWhole(written, "cover").ok());
    const std::string moved = restoreCoverOutputLocation(written, fixes, FirstFrom(substitute));
    ASSERT_EQ(DirName(moved), books.path()) << moved;
    const std::string name = BaseName(moved);
    EXPECT_LE(name.size(), 255u);
    ASSERT_GT(name.size(), tail.size());
    EXPECT_EQ(name.substr(name.size() - tail.size()), tail);
    EXPECT_EQ(title.rfind(name.substr(0, name.size() - tail.size()), 0), 0u);
    EXPECT_EQ(ReadFile(moved).value(), "cover");
  }
}

// Covers moved beside their source at the same time never take one name: a
// name another call is moving or writing a cover to is passed over.
TEST(RestoreCoverOutputLocation, ANameAnotherCoverIsMovedToIsPassedOver) {
  ScratchDir books, temp;
  const std::string source = books.File("novel.pdf");
  const std::string substitute = temp.File("s7.pdf");
  const std::vector<spaceFixPair> fixes = {{source, substitute}};
  const std::string written = temp.File("s7_(10mm)_표지.pdf");
  auto held = NameClaim::Take(books.File("novel_(10mm)_표지.pdf"));
  ASSERT_TRUE(held.ok() && held->has_value());
  ASSERT_TRUE(WriteFileWhole(written, "cover").ok());
  EXPECT_EQ(restoreCoverOutputLocation(written, fixes, FirstFrom(substitute)),
            books.File("novel_(10mm)_표지_1.pdf"));
  EXPECT_FALSE(FileExists(books.File("novel_(10mm)_표지.pdf")));

  // The same for a cover kept out of a folder that goes away.
  ScratchDir desktop;
  testing::ScopedEnv desk("XDG_DESKTOP_DIR", desktop.path().c_str());
  auto onDesktop = NameClaim::Take(desktop.File("c.pdf"));
  ASSERT_TRUE(onDesktop.ok() && onDesktop->has_value());
  ASSERT_TRUE(WriteFileWhole(temp.File("c.pdf"), "cover").ok());
  EXPECT_EQ(keepCoverOutOfTransientFolder(temp.File("c.pdf"), temp.path()), desktop.File("c_1.pdf"));
}

TEST(RestoreCoverOutputLocation, FollowsChainsAndStaysPutWhenTheMoveFails) {
  ScratchDir books, temp;
  std::string written = temp.File("b_(10mm)_표지.pdf");
  ASSERT_TRUE(WriteFileWhole(written, "cover").ok());
  // novel.pdf -> a.pdf -> b.pdf: the cover goes beside novel.pdf.
  std::vector<spaceFixPair> chain = {{temp.File("a.pdf"), temp.File("b.pdf")},
                                     {books.File("novel.pdf"), temp.File("a.pdf")}};
  std::string moved = restoreCoverOutputLocation(written, chain, FirstFrom(temp.File("b.pdf")));
  EXPECT_EQ(moved, books.File("novel_(10mm)_표지.pdf"));

  // A folder that cannot take the cover (here: gone; read-only folders do not
  // stop root): the cover stays where it was written and that path comes back.
  ASSERT_TRUE(WriteFileWhole(written, "cover").ok());
  std::vector<spaceFixPair> lost = {{books.File("gone/novel.pdf"), temp.File("b.pdf")}};
  EXPECT_EQ(restoreCoverOutputLocation(written, lost, FirstFrom(temp.File("b.pdf"))), written);
  EXPECT_TRUE(FileExists(written));
}

TEST(SpaceFixMoveFile, CopiesWhenRenameFailsAndRemovesTheSource) {
  ScratchDir a;
  std::string src = a.File("c.pdf");
  ASSERT_TRUE(WriteFileWhole(src, "bytes").ok());
  // /dev/shm is another file system than the scratch folder on this machine
  // (when it exists), so rename fails with EXDEV and the copy path runs.
  std::string other = "/dev/shm/quarvel-move-test-" + std::to_string(getpid()) + ".pdf";
  if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
  ASSERT_TRUE(spaceFixMoveFile(src, other).ok());
  EXPECT_EQ(ReadFile(other).value(), "bytes");
  EXPECT_FALSE(FileExists(src));
  RemoveQuietly(other);
  // A copy that cannot be made leaves the source and no partial target.
  ASSERT_TRUE(WriteFileWhole(src, "bytes").ok());
  EXPECT_FALSE(spaceFixMoveFile(src, a.File("no/such/dir/c.pdf")).ok());
  EXPECT_TRUE(FileExists(src));
}

TEST(KeepCoverOutOfTransientFolder, CoversOfVanishingSourcesGoToTheDesktop) {
  ScratchDir desk, uploads, elsewhere;
  testing::ScopedEnv deskEnv("XDG_DESKTOP_DIR", desk.path().c_str());
  ASSERT_TRUE(MakeDirAll(uploads.File("1"), 0700).ok());
  const std::string inUploads = uploads.File("1/책_(9mm)_표지.pdf");
  const std::string outside = elsewhere.File("책_(9mm)_표지.pdf");
  // A folder whose name merely starts like the transient one is not inside it.
  const std::string lookalike = uploads.path() + "-other/x.pdf";
  ASSERT_TRUE(WriteFileWhole(desk.File("책_(9mm)_표지.pdf"), "older cover").ok());

  ASSERT_TRUE(WriteFileWhole(inUploads, "cover").ok());
  const std::string moved = keepCoverOutOfTransientFolder(inUploads, uploads.path());
  EXPECT_EQ(moved, desk.File("책_(9mm)_표지_1.pdf")) << "never overwrites a cover on the desktop";
  EXPECT_EQ(ReadFile(moved).value(), "cover");
  EXPECT_FALSE(FileExists(inUploads));
  EXPECT_EQ(ReadFile(desk.File("책_(9mm)_표지.pdf")).value(), "older cover");

  ASSERT_TRUE(WriteFileWhole(outside, "cover").ok());
  EXPECT_EQ(keepCoverOutOfTransientFolder(outside, uploads.path()), outside);
  EXPECT_EQ(keepCoverOutOfTransientFolder(lookalike, uploads.path()), lookalike);
  EXPECT_EQ(keepCoverOutOfTransientFolder(outside, ""), outside) << "no transient folder";
  EXPECT_TRUE(FileExists(outside));
}

}  // namespace
}  // namespace quarvel
