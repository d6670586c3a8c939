#include "pdf/isolated_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "core/files.h"
#include "core/paths.h"
#include "core/pinned_files.h"
#include "core/process_temp.h"
#include "pdf/sheet_writer.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::WriteFixturePdf;

// Follows symbolic links, and gives 0 when the path cannot be read. Equal numbers prove the same
// file only within one file system.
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
  EXPECT_EQ(a->path.rfind(ProcessTempDir().value() + "/Quarvel-Import-", 0), 0u) << a->path;
  EXPECT_EQ(DirName(ProcessTempDir().value()), tmp.path());
  EXPECT_EQ(a->path.substr(a->path.size() - 4), ".pdf");
  EXPECT_EQ(Inode(a->path), Inode(src));  // same file system: a hard link
  a->cleanup();
  b->cleanup();
  EXPECT_TRUE(tmp.Entries().empty());

  // Another file system than the temporary folder: a full copy.
  if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
  std::string far = "/dev/shm/quarvel-alias-test-" + std::to_string(getpid()) + ".pdf";
  ASSERT_TRUE(WriteFileWhole(far, "%PDF-1.4 far").ok());
  auto c = uniquePDFImportAlias(far);
  ASSERT_TRUE(c.ok()) << c.error().message();
  EXPECT_NE(Inode(c->path), Inode(far));
  EXPECT_EQ(ReadFile(c->path).value(), "%PDF-1.4 far");
  c->cleanup();
  RemoveQuietly(far);
  EXPECT_TRUE(tmp.Entries().empty());

  EXPECT_FALSE(uniquePDFImportAlias(dir.File("missing.pdf")).ok());
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(ImportPageIsolated, SizesAsShownAndNoAliasLeft) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixturePage upright, turned, odd;
  upright.width = turned.width = odd.width = 300;
  upright.height = turned.height = odd.height = 200;
  // A turn of -270 equals 90, so the 300 x 200 page is shown as 200 x 300. The 45 below is no
  // quarter turn and counts as 0, leaving that page at 300 x 200.
  turned.rotate = -270;
  turned.hasRotate = true;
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
  // Checked while the importer still exists: these aliases must go with each import, not with the
  // importer.
  EXPECT_TRUE(tmp.Entries().empty());

  // The source has three pages, so page 4 fails after the file is found, while the next call fails
  // for want of a file. Neither path may leave an alias.
  EXPECT_THROW(importPageIsolated(importer, src, 4), std::runtime_error);
  EXPECT_THROW(importPageIsolated(importer, dir.File("missing.pdf"), 1), std::runtime_error);
  EXPECT_TRUE(tmp.Entries().empty());
  // The templates still write after their aliases are gone.
  sheet.AddPage(300, 300);
  sheet.DrawTemplate(a, 0, 0, 300, 200);
  sheet.DrawTemplate(c, 0, 0, 200, 300);
  EXPECT_TRUE(sheet.Serialise().ok());
}

// Imports of a source the job holds open read the version that was opened,
// page after page, even once its name leads to another file (replaced by
// rename) or nowhere (removed); the source itself is never linked to, and
// nothing is left in the temporary folder.
TEST(ImportPageIsolated, HeldSourcesAreReadAsOpenedWhateverTheirNameLeadsTo) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixturePage small, large;
  small.width = 300;
  small.height = 200;
  large.width = 500;
  large.height = 700;
  const std::string src = dir.File("s.pdf");
  const std::string other = dir.File("other.pdf");
  struct Case {
    const char* name;
    bool removed;  // else replaced by another file under the name
  };
  for (const Case& c : {Case{"replaced by rename", false}, Case{"removed", true}}) {
    SCOPED_TRACE(c.name);
    WriteFixturePdf(src, {small, small});
    auto held = std::make_shared<PinnedFiles>();
    ASSERT_TRUE(held->Add(src).ok());

    pdf::SheetWriter sheet;
    pdf::PageImporter importer(sheet.document());
    importer.ReadSourcesThrough(held);
    pdf::PageTemplate first = importPageIsolated(importer, src, 1);
    if (c.removed) {
      ASSERT_EQ(::unlink(src.c_str()), 0);
    } else {
      WriteFixturePdf(other, {large, large, large});
      ASSERT_EQ(::rename(other.c_str(), src.c_str()), 0);
    }
    pdf::PageTemplate second = importPageIsolated(importer, src, 2);
    EXPECT_EQ(first.width, 300);
    EXPECT_EQ(second.width, 300) << "the opened version";
    EXPECT_EQ(second.height, 200);
    EXPECT_THROW(importPageIsolated(importer, src, 3), std::runtime_error)
        << "the opened version has two pages";
    EXPECT_TRUE(tmp.Entries().empty());
    sheet.AddPage(300, 200);
    sheet.DrawTemplate(second, 0, 0, 300, 200);
    EXPECT_TRUE(sheet.Serialise().ok());
    EXPECT_FALSE(held->FirstChanged() == std::nullopt);
    RemoveQuietly(src);
  }
}

// A relative symbolic link imports the file it names from its own folder,
// never a file that sits at the same relative place from the temporary folder.
TEST(ImportPageIsolated, RelativeSymbolicLinkImportsTheFileItNames) {
  ScratchDir dir;
  TempDirOverride restore;
  ASSERT_TRUE(MakeDirAll(dir.File("deep/tmp"), 0700).ok());
  ASSERT_TRUE(MakeDirAll(dir.File("books/sub"), 0755).ok());
  // The temporary folder lies directly below the decoy's folder. Read from there, ../art.pdf names
  // deep/art.pdf; read from books/sub it names books/art.pdf.
  setenv("TMPDIR", dir.File("deep/tmp").c_str(), 1);
  FixturePage art, decoy;
  art.width = 300;
  art.height = 200;
  // The different size shows which file was imported: 300 x 200 for the right one, 100 x 100 for
  // the decoy.
  decoy.width = decoy.height = 100;
  WriteFixturePdf(dir.File("books/art.pdf"), {art});
  WriteFixturePdf(dir.File("deep/art.pdf"), {decoy});
  ASSERT_EQ(::symlink("../art.pdf", dir.File("books/sub/cover.pdf").c_str()), 0);

  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  pdf::PageTemplate t = importPageIsolated(importer, dir.File("books/sub/cover.pdf"), 1);
  EXPECT_EQ(t.width, 300);
  EXPECT_EQ(t.height, 200);
  auto alias = uniquePDFImportAlias(dir.File("books/sub/cover.pdf"));
  ASSERT_TRUE(alias.ok()) << alias.error().message();
  // The alias must link to the PDF itself. A hard link to the symbolic link would resolve from the
  // temporary folder and reach the decoy.
  EXPECT_EQ(Inode(alias->path), Inode(dir.File("books/art.pdf")));
  alias->cleanup();
}

// A source on another file system than the temporary folder is copied once
// per output document, however many of its pages are imported, and the copy
// goes when the importer ends.
TEST(ImportPageIsolated, OneCopyPerSourceOnAnotherFileSystem) {
  if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
  TempDirOverride tmp;
  std::string far = "/dev/shm/quarvel-import-test-" + std::to_string(getpid()) + ".pdf";
  FixturePage a, b;
  a.width = 300;
  b.width = 400;
  WriteFixturePdf(far, {a, b});
  // On a single file system the source would be hard linked and the copy never made, so the test
  // would prove nothing.
  ASSERT_NE(StatFile(far)->device, StatFile(tmp.path())->device);
  {
    pdf::SheetWriter sheet;
    pdf::PageImporter importer(sheet.document());
    pdf::PageTemplate p1 = importPageIsolated(importer, far, 1);
    pdf::PageTemplate p2 = importPageIsolated(importer, far, 2);
    pdf::PageTemplate p3 = importPageIsolated(importer, far, 1);
    EXPECT_EQ(p1.width, 300);
    EXPECT_EQ(p2.width, 400);
    EXPECT_EQ(p3.width, 300);
    // Sharing the copy must not merge the templates: two imports of page 1 remain separate
    // objects.
    EXPECT_NE(p1.form.getObjGen(), p3.form.getObjGen());
    EXPECT_EQ(tmp.Entries().size(), 1u);  // the one held copy
    sheet.AddPage(400, 900);
    sheet.DrawTemplate(p1, 0, 0, 300, 842);
    sheet.DrawTemplate(p2, 0, 0, 400, 842);
    EXPECT_TRUE(sheet.Serialise().ok());
  }
  // The block above has ended the importer, and with it the copy's life.
  EXPECT_TRUE(tmp.Entries().empty());
  RemoveQuietly(far);
}

}  // namespace
}  // namespace quarvel
