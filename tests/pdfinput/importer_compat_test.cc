/*
 * Checks how PDFs are made readable for the page importer: ASCII85 streams are re-encoded,
 * indirect page content arrays are written in place, and a cover request is pointed at the
 * converted copies. The tests write small PDFs with chosen traits, convert them, then compare the
 * decoded page contents with the source and search the raw bytes of the result. The byte scan for
 * filter names is tested by itself, with names laid across the places where a read may be split.
 * Copies made for a request belong to the caller, who removes them with
 * cleanupImporterCompatibleTemps; after a failed request none may remain. The tests that replace
 * the temporary folder check that it ends empty.
 */
#include "pdfinput/importer_compat.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/files.h"
#include "core/paths.h"
#include "core/pinned_files.h"
#include "core/process_temp.h"
#include <qpdf/Pl_Buffer.hh>
#include "pdfinput/compat_checks.h"
#include "pdfinput/compat_convert.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixtureOptions;
using testing::FixturePage;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::WriteFixturePdf;

// The widths grow by 10 from 100, so three pages are 100, 110 and 120 wide. `pages` must not be
// negative, since it becomes a size_t.
std::string Fixture(const ScratchDir& dir, const std::string& name, FixtureOptions o = {},
                    int pages = 3) {
  std::vector<FixturePage> list(static_cast<size_t>(pages));
  for (int i = 0; i < pages; ++i) {
    list[static_cast<size_t>(i)].width = 100 + 10 * i;
    list[static_cast<size_t>(i)].markLeftHalf = true;
  }
  std::string path = dir.File(name);
  WriteFixturePdf(path, list, o);
  return path;
}

// The decoded content of every page, in order.
std::vector<std::string> PageContents(const std::string& path) {
  // Contents are compared after decoding, so a stream in ASCII85 and its Flate copy count as
  // equal. The content streams of one page are joined into one string.
  QPDF q;
  q.setSuppressWarnings(true);
  q.processFile(path.c_str());
  std::vector<std::string> out;
  for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) {
    Pl_Buffer buf("contents");
    page.pipeContents(&buf);
    // getBuffer hands over a heap object that the caller has to delete. The string is built with
    // an explicit size, so zero bytes in the content are kept.
    std::unique_ptr<Buffer> b(buf.getBuffer());
    out.emplace_back(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
  }
  return out;
}

CoverPageItem Item(const std::string& path, const std::string& label) {
  return testing::PageItem(path, label);
}

TEST(FileContainsAnyToken, FindsTokensAcrossChunkBoundaries) {
  ScratchDir dir;
  // The token has 13 bytes. At 65530 it takes bytes 65530 to 65542 and so crosses the 64 KiB mark;
  // at 5 below 1 MiB it has 5 bytes before the mark and 8 after, and at 12 below 2 MiB a single
  // byte after. Other offsets put it at the very start or exactly on a mark.
  for (size_t at : {0ul, 65530ul, 65535ul, 65536ul, 200000ul, (1ul << 20) - 5, 1ul << 20,
                    (2ul << 20) - 12}) {
    std::string bytes(at, 'x');
    bytes += "ASCII85Decode";
    bytes += std::string(100, 'y');
    ASSERT_TRUE(WriteFileWhole(dir.File("t"), bytes).ok());
    EXPECT_TRUE(fileContainsAnyToken(dir.File("t"), UnsupportedFilterTokens()).value()) << at;
  }
  // The short name of the filter, as the last four bytes of the file: nothing follows it that
  // could complete a further read.
  ASSERT_TRUE(WriteFileWhole(dir.File("t"), std::string(65530, 'x') + "/A85").ok());
  EXPECT_TRUE(fileContainsAnyToken(dir.File("t"), UnsupportedFilterTokens()).value());
  // Twelve of the thirteen letters at the end of the file are not a match.
  ASSERT_TRUE(WriteFileWhole(dir.File("t"), std::string(70000, 'x') + "ASCII85Decod").ok());
  EXPECT_FALSE(fileContainsAnyToken(dir.File("t"), UnsupportedFilterTokens()).value());
  // An empty token list is a plain "no", while a file that is missing is an error. A "no" there
  // would pass for a file that needs no conversion.
  EXPECT_FALSE(fileContainsAnyToken(dir.File("t"), {}).value());
  EXPECT_FALSE(fileContainsAnyToken(dir.File("missing"), UnsupportedFilterTokens()).ok());
}

// A large file is scanned in parts side by side: a token that starts just
// before the end of any part, or straddles two, is found all the same. The
// file is sparse (zeros cost no disk), with one token written in each case.
TEST(FileContainsAnyToken, FindsTokensAtThePartBoundariesOfALargeFile) {
  ScratchDir dir;
  const std::string path = dir.File("big");
  const off_t size = 96ll << 20;
  // O_TRUNC drops the token of the round before, and ftruncate then extends the empty file to its
  // full size with zeros.
  auto fresh = [&] {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644));
    EXPECT_EQ(::ftruncate(fd.get(), size), 0);
    return fd;
  };
  {
    // The zeros alone hold no token, so a hit further down comes from the token written there.
    UniqueFd fd = fresh();
    EXPECT_FALSE(fileContainsAnyToken(path, UnsupportedFilterTokens()).value());
  }
  // The start of the file, and the places where a token of 4 or of 13 bytes ends exactly with the
  // file.
  std::vector<off_t> offsets = {0, size - 4, size - 13};
  for (off_t parts : {2, 3, 4}) {
    for (off_t k = 1; k < parts; ++k) {
      // The size divides evenly by 2, 3 and 4: for three parts the boundaries are at 32 and 64
      // MiB.
      off_t boundary = size * k / parts;
      // For a 13-byte token, 1 leaves one byte before the boundary, 12 leaves one byte after it, 6
      // splits it near the middle, and 13 makes it end right at the boundary.
      for (off_t back : {1, 6, 12, 13}) offsets.push_back(boundary - back);
    }
  }
  for (off_t at : offsets) {
    for (const std::string& token : UnsupportedFilterTokens()) {
      // A longer token at size - 4 would run past the end, and writing it would make the file
      // grow.
      if (at + static_cast<off_t>(token.size()) > size) continue;
      UniqueFd fd = fresh();
      ASSERT_EQ(::pwrite(fd.get(), token.data(), token.size(), at),
                static_cast<ssize_t>(token.size()));
      EXPECT_TRUE(fileContainsAnyToken(path, UnsupportedFilterTokens()).value())
          << token << " at " << at;
    }
  }
}

TEST(Conversions, Ascii85StreamsBecomeFlateWithTheSameContent) {
  ScratchDir dir;
  FixtureOptions o;
  // Both traits at once: the ASCII85 conversion has to deal with the indirect arrays in the same
  // pass.
  o.ascii85Content = true;
  o.indirectContentArrays = true;
  std::string src = Fixture(dir, "a85.pdf", o);
  std::string plain = Fixture(dir, "plain.pdf");
  std::string out = dir.File("out.pdf");
  auto n = normalizeASCII85Streams(src, out);
  ASSERT_TRUE(n.ok()) << n.error().message();
  EXPECT_EQ(*n, 6);  // two content streams per page
  std::string bytes = ReadFile(out).value();
  EXPECT_EQ(bytes.find("ASCII85Decode"), std::string::npos);
  EXPECT_EQ(bytes.find("/DecodeParms"), std::string::npos);
  // Without object streams the dictionaries stand in the file as plain text, so the byte searches
  // above can be relied on. The next line asks for a classic cross-reference table.
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
  EXPECT_NE(bytes.find("\nxref\n"), std::string::npos);
  EXPECT_FALSE(pdfHasIndirectPageContentArrays(out).value());  // written in place too
  EXPECT_EQ(PageContents(out), PageContents(src));

  // Nothing to convert comes back as an error with a fixed message and not as a count of 0.
  // IsNoASCII85StreamError tells it from a real failure.
  auto none = normalizeASCII85Streams(plain, out);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "ASCII85 스트림을 찾지 못했습니다");
  EXPECT_TRUE(IsNoASCII85StreamError(none.error()));
  // A source that is not there is a failure, not "nothing to convert".
  auto unreadable = normalizeASCII85Streams(dir.File("missing.pdf"), out);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().message().rfind("PDF 호환 변환을 위한 파일 읽기 실패: ", 0), 0u);
  EXPECT_FALSE(IsNoASCII85StreamError(unreadable.error()));
}

TEST(Conversions, IndirectContentArraysAreWrittenInPlace) {
  ScratchDir dir;
  FixtureOptions o;
  o.indirectContentArrays = true;
  // Object streams pack the source's dictionaries away, so the arrays have to be found through the
  // parsed objects; the result must have none of these streams.
  o.objectStreams = true;
  std::string src = Fixture(dir, "arrays.pdf", o);
  EXPECT_TRUE(pdfHasIndirectPageContentArrays(src).value());
  std::string out = dir.File("out.pdf");
  auto n = normalizeIndirectPageContentArraysFile(src, out);
  ASSERT_TRUE(n.ok()) << n.error().message();
  // One array for each of the three pages.
  EXPECT_EQ(*n, 3);
  EXPECT_FALSE(pdfHasIndirectPageContentArrays(out).value());
  EXPECT_EQ(PageContents(out), PageContents(src));
  EXPECT_EQ(ReadFile(out).value().find("/ObjStm"), std::string::npos);

  std::string plain = Fixture(dir, "plain.pdf");
  auto none = normalizeIndirectPageContentArraysFile(plain, out);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().message(), "간접 콘텐츠 배열을 찾지 못했습니다");
  // The plain rewrite unpacks object streams too. It writes over the file left by the conversion
  // above.
  ASSERT_TRUE(rewritePDFWithClassicXRef(src, out).ok());
  EXPECT_EQ(ReadFile(out).value().find("/ObjStm"), std::string::npos);
}

TEST(Conversions, ExtractSinglePage) {
  ScratchDir dir;
  TempDirOverride tmp;
  std::string src = Fixture(dir, "three.pdf");
  std::string out = dir.File("page2.pdf");
  ASSERT_TRUE(extractSinglePageImporterCompatible(src, out, 2).ok());
  auto contents = PageContents(out);
  ASSERT_EQ(contents.size(), 1u);
  // Page numbers start at 1, so page 2 is index 1 of the source's contents.
  EXPECT_EQ(contents[0], PageContents(src)[1]);
  auto zero = extractSinglePageImporterCompatible(src, out, 0);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().message(), "PDF 페이지 번호가 올바르지 않습니다: 0");
  // The source has three pages. A number below 1 has a fixed message, while one past the end is
  // checked by its beginning alone, as the cause follows it.
  auto beyond = extractSinglePageImporterCompatible(src, out, 9);
  ASSERT_FALSE(beyond.ok());
  EXPECT_EQ(beyond.error().message().rfind("PDF 9페이지 안전 추출 실패: ", 0), 0u);
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(PrepareImporterCompatibleParams, ConvertsEachSourceOnce) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixtureOptions a85;
  a85.ascii85Content = true;
  std::string encoded = Fixture(dir, "encoded.pdf", a85);
  std::string plain = Fixture(dir, "plain.pdf");
  FixtureOptions streams;
  streams.objectStreams = true;
  std::string xrefStream = Fixture(dir, "xrefstream.pdf", streams);

  CoverParams p;
  // Three entries name the encoded file, one of them as a blank page. "None" and blank entries
  // stand for no page to read, and the file with object streams needs no copy.
  p.CoverPages = {Item(encoded, "1"), Item(encoded, "2"), Item(plain, "3"),
                  Item("None", "1"),  Item(xrefStream, "2"), Item(encoded, "blank")};
  auto r = prepareImporterCompatibleParams(p);
  ASSERT_TRUE(r.ok()) << r.error().message();
  // One copy serves both pages taken from the encoded file, and its fix is recorded once.
  ASSERT_EQ(r->tempFiles.size(), 1u);
  ASSERT_EQ(r->fixes.size(), 1u);
  const std::string copy = r->tempFiles[0];
  EXPECT_EQ(r->fixes[0].Original, encoded);
  EXPECT_EQ(r->fixes[0].Fixed, copy);
  EXPECT_EQ(DirName(copy), ProcessTempDir().value());
  EXPECT_EQ(DirName(DirName(copy)), tmp.path());
  EXPECT_EQ(BaseName(copy).rfind("Quarvel_FPDICompat-", 0), 0u);
  const auto& pages = r->params.CoverPages;
  EXPECT_EQ(pages[0].FilePath, copy);
  EXPECT_EQ(pages[1].FilePath, copy);
  EXPECT_EQ(pages[1].PageLabel, "2");  // labels unchanged for whole-file copies
  EXPECT_EQ(pages[2].FilePath, plain);
  EXPECT_EQ(pages[3].FilePath, "None");
  EXPECT_EQ(pages[4].FilePath, xrefStream);  // the importer reads it as it is
  EXPECT_EQ(pages[5].FilePath, encoded);     // blank: untouched
  EXPECT_EQ(PageContents(copy), PageContents(encoded));
  cleanupImporterCompatibleTemps(r->tempFiles);
  EXPECT_TRUE(tmp.Entries().empty());

  // A request with nothing to convert succeeds with no copies, and its paths stay as given.
  CoverParams blanks;
  blanks.CoverPages = {Item("None", "1"), Item(plain, "blank"), Item("", "1")};
  auto b = prepareImporterCompatibleParams(blanks);
  ASSERT_TRUE(b.ok());
  EXPECT_TRUE(b->tempFiles.empty());
  EXPECT_TRUE(b->fixes.empty());
  EXPECT_EQ(b->params.CoverPages[1].FilePath, plain);
}

// Bytes that name the ASCII85 filter without any stream using it (a title,
// chance bytes in compressed data) do not fail the cover: such a source is
// used as it is, or converted only for what else it needs.
TEST(PrepareImporterCompatibleParams, FilterNamedWithoutStreamNeedsNoReencoding) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixtureOptions a85;
  a85.ascii85Content = true;
  std::string encoded = Fixture(dir, "encoded.pdf", a85);
  std::string shortName = Fixture(dir, "short.pdf");
  // The name is added as a PDF comment after the end of the file, so a scan of the bytes finds it
  // although no stream uses the filter.
  ASSERT_TRUE(AppendNoFollow(shortName, "\n% /A85\n").ok());
  std::string longName = Fixture(dir, "long.pdf");
  ASSERT_TRUE(AppendNoFollow(longName, "\n% (Title: all about ASCII85Decode)\n").ok());
  FixtureOptions arrays;
  arrays.indirectContentArrays = true;
  // Here the filter name is a false trace, but the indirect arrays are real, so a copy is still
  // needed.
  std::string arraysNamed = Fixture(dir, "arrays.pdf", arrays);
  ASSERT_TRUE(AppendNoFollow(arraysNamed, "\n% ASCII85Decode\n").ok());

  CoverParams p;
  p.CoverPages = {Item(encoded, "1"), Item(shortName, "1"), Item(longName, "2"),
                  Item(arraysNamed, "1"), Item(shortName, "3")};
  auto r = prepareImporterCompatibleParams(p);
  ASSERT_TRUE(r.ok()) << r.error().message();
  const auto& pages = r->params.CoverPages;
  EXPECT_EQ(pages[1].FilePath, shortName);
  EXPECT_EQ(pages[2].FilePath, longName);
  EXPECT_EQ(pages[4].FilePath, shortName);
  ASSERT_EQ(r->tempFiles.size(), 2u);  // the real ASCII85 source and the arrays
  // The copies are listed in the order in which the pages first need them.
  EXPECT_EQ(pages[0].FilePath, r->tempFiles[0]);
  EXPECT_EQ(pages[3].FilePath, r->tempFiles[1]);
  EXPECT_FALSE(pdfHasIndirectPageContentArrays(r->tempFiles[1]).value());
  EXPECT_EQ(PageContents(r->tempFiles[1]), PageContents(arraysNamed));
  EXPECT_EQ(r->fixes.size(), 2u);
  cleanupImporterCompatibleTemps(r->tempFiles);
  EXPECT_TRUE(tmp.Entries().empty());
}

// Sources the call holds open are examined and converted as they were
// opened, whatever their names lead to now; errors name the source as the
// request does.
TEST(PrepareImporterCompatibleParams, HeldSourcesAreReadAsOpened) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixtureOptions arrays;
  arrays.indirectContentArrays = true;
  const std::string needsCopy = Fixture(dir, "arrays.pdf", arrays, 3);
  const std::string plain = Fixture(dir, "plain.pdf", {}, 2);
  const std::string junk = dir.File("junk.pdf");
  ASSERT_TRUE(WriteFileWhole(junk, "not a pdf").ok());
  // Read before the names are moved to other files, as the contents to compare the copy with.
  const std::vector<std::string> opened = PageContents(needsCopy);

  CoverParams p;
  p.CoverPages = {Item(needsCopy, "1"), Item(plain, "1"), Item(needsCopy, "3")};
  auto held = std::make_shared<PinnedFiles>();
  // The junk file is held as well, for the failing request at the end.
  for (const std::string& path : {needsCopy, plain, junk}) ASSERT_TRUE(held->Add(path).ok());
  p.Sources = held;
  // Both names now lead to other files: one that needs no copy, and one
  // that is not a PDF at all.
  Fixture(dir, "new.pdf", {}, 1);
  // rename replaces the name alone; the file already open keeps its old content. Read by name, the
  // source would now have one page and need no copy, and the check for one copy below would fail.
  ASSERT_EQ(::rename(dir.File("new.pdf").c_str(), needsCopy.c_str()), 0);
  ASSERT_TRUE(WriteFileWhole(plain, "not a pdf either").ok());

  auto r = prepareImporterCompatibleParams(p);
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_EQ(r->tempFiles.size(), 1u) << "the opened version needs its copy";
  EXPECT_EQ(PageContents(r->tempFiles[0]), opened);
  EXPECT_EQ(r->fixes[0].Original, needsCopy);
  EXPECT_EQ(r->params.CoverPages[1].FilePath, plain) << "kept by the request's own path";
  EXPECT_EQ(r->params.CoverPages[2].FilePath, r->tempFiles[0]);
  cleanupImporterCompatibleTemps(r->tempFiles);

  CoverParams bad;
  bad.CoverPages = {Item(junk, "1")};
  bad.Sources = held;
  // The message has to carry the path from the request. A /proc/ path would be that of an open
  // descriptor, which says nothing to the user.
  auto failed = prepareImporterCompatibleParams(bad);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message().find(junk), std::string::npos) << failed.error().message();
  EXPECT_EQ(failed.error().message().find("/proc/"), std::string::npos) << failed.error().message();
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(PrepareImporterCompatibleParams, FailuresRemoveEveryCopy) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixtureOptions a85;
  a85.ascii85Content = true;
  std::string encoded = Fixture(dir, "encoded.pdf", a85);
  std::string plain = Fixture(dir, "plain.pdf");
  std::string junk = dir.File("junk.pdf");
  ASSERT_TRUE(WriteFileWhole(junk, "not a pdf").ok());

  CoverParams p;
  // The encoded file stands before the junk one, so its copy may already exist when the junk file
  // fails. One bad source fails the whole request.
  p.CoverPages = {Item(encoded, "1"), Item(junk, "1"), Item(plain, "1")};
  auto bad = prepareImporterCompatibleParams(p);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message().rfind("PDF 콘텐츠 구조 확인을 위한 파일 읽기 실패: ", 0), 0u)
      << bad.error().message();
  // The underlying error is kept as the cause, next to the Korean message.
  EXPECT_NE(bad.error().cause(), nullptr);
  EXPECT_TRUE(tmp.Entries().empty());
}

}  // namespace
}  // namespace quarvel
