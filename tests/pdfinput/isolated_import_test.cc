/*
 * Checks that a source PDF gets a fresh name in the temporary folder for each import, as a hard
 * link or a copy, and that the name is gone afterwards. uniquePDFImportAlias returns a path and a
 * cleanup that the caller must run; importPageIsolated leaves no file behind even when it throws.
 * Its templates must still be drawable once the temporary folder is empty.
 */
#include "pdfinput/isolated_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "core/files.h"
#include "pdf/sheet_writer.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::WriteFixturePdf;

// Two names of one file share this number, which tells a hard link from a copy; 0 means that stat
// failed.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(UniquePdfImportAlias, LinksOrCopiesUnderFreshNames) {
  ScratchDir dir;
  TempDirOverride tmp;
  std::string src = dir.File("s.pdf");
  ASSERT_TRUE(WriteFileWhole(src, "%PDF-1.4 bytes").ok());
  auto a = uniquePDFImportAlias(src);
  auto b = uniquePDFImportAlias(src);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a->path, b->path);
  EXPECT_EQ(a->path.rfind(tmp.path() + "/Quarvel-Import-", 0), 0u) << a->path;
  EXPECT_EQ(a->path.substr(a->path.size() - 4), ".pdf");
  EXPECT_EQ(Inode(a->path), Inode(src));  // same file system: a hard link
  a->cleanup();
  b->cleanup();
  EXPECT_TRUE(tmp.Entries().empty());

  // Another file system than the temporary folder: a full copy.
  if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
  // The process id keeps test runs at the same time from using one file.
  std::string far = "/dev/shm/quarvel-alias-test-" + std::to_string(getpid()) + ".pdf";
  ASSERT_TRUE(WriteFileWhole(far, "%PDF-1.4 far").ok());
  auto c = uniquePDFImportAlias(far);
  ASSERT_TRUE(c.ok()) << c.error().message();
  EXPECT_NE(Inode(c->path), Inode(far));
  EXPECT_EQ(ReadFile(c->path).value(), "%PDF-1.4 far");
  c->cleanup();
  // This file lies outside both scratch folders, so it is removed by hand.
  RemoveQuietly(far);
  EXPECT_TRUE(tmp.Entries().empty());

  // A missing source is an error and leaves no half-made alias.
  EXPECT_FALSE(uniquePDFImportAlias(dir.File("missing.pdf")).ok());
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(ImportPageIsolated, SizesAsShownAndNoAliasLeft) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixturePage upright, turned, odd;
  upright.width = turned.width = odd.width = 300;
  upright.height = turned.height = odd.height = 200;
  // A turn of -270 equals 90, which swaps the sides: 300 x 200 is shown as 200 x 300.
  turned.rotate = -270;
  turned.hasRotate = true;
  // 45 is no quarter turn and counts as none, so the page stays 300 x 200.
  odd.rotate = 45;
  odd.hasRotate = true;
  std::string src = dir.File("s.pdf");
  WriteFixturePdf(src, {upright, turned, odd});

  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  pdf::PageTemplate a = importPageIsolated(importer, src, 1);
  pdf::PageTemplate b = importPageIsolated(importer, src, 1);
  pdf::PageTemplate c = importPageIsolated(importer, src, 2);
  pdf::PageTemplate d = importPageIsolated(importer, src, 3);
  EXPECT_EQ(a.width, 300);
  EXPECT_EQ(a.height, 200);
  EXPECT_NE(a.form.getObjGen(), b.form.getObjGen());  // independent templates
  EXPECT_EQ(c.width, 200);
  EXPECT_EQ(c.height, 300);
  EXPECT_EQ(d.width, 300);
  EXPECT_EQ(d.height, 200);
  EXPECT_TRUE(tmp.Entries().empty());

  // A page past the end and a missing file are reported by exceptions, unlike the alias function's
  // error result.
  EXPECT_THROW(importPageIsolated(importer, src, 4), std::runtime_error);
  EXPECT_THROW(importPageIsolated(importer, dir.File("missing.pdf"), 1), std::runtime_error);
  EXPECT_TRUE(tmp.Entries().empty());
  // The templates still write after their aliases are gone.
  sheet.AddPage(300, 300);
  sheet.DrawTemplate(a, 0, 0, 300, 200);
  sheet.DrawTemplate(c, 0, 0, 200, 300);
  EXPECT_TRUE(sheet.Serialise().ok());
}

}  // namespace
}  // namespace quarvel
