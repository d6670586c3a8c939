// The cover goes straight into its file: the bytes on disk are those of the
// document serialised in memory, and a write that fails part-way (a full
// disk, a file size limit) leaves no partial cover and an earlier cover of
// the same name as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <random>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "core/json_fields.h"
#include "cover/sheet_layout.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::BlankItem;
using testing::FixtureOptions;
using testing::FixturePage;
using testing::kMM;
using testing::ScratchDir;
using testing::TempDirOverride;

// Pages of 216 x 303 mm, each with its own picture of random pixels (`side`
// x `side`, RGB, Flate-compressed), the kind of source whose streams make up
// nearly all of a cover.
std::string WritePictureSource(const std::string& path, int pages, int side) {
  std::mt19937 rng(7);
  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  const double w = 216 * kMM, h = 303 * kMM;
  for (int i = 0; i < pages; ++i) {
    std::string pixels(static_cast<size_t>(side) * side * 3, '\0');
    for (auto& c : pixels) c = static_cast<char>(rng() & 0xff);
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, pixels);
    QPDFObjectHandle d = image.getDict();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    d.replaceKey("/Width", QPDFObjectHandle::newInteger(side));
    d.replaceKey("/Height", QPDFObjectHandle::newInteger(side));
    d.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    char content[128];
    std::snprintf(content, sizeof content, "q %.4f 0 0 %.4f 0 0 cm /Im Do Q\n", w, h);
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(q, path.c_str());  // compresses the pictures
  writer.write();
  return path;
}

// Sets of three consecutive pages of `src`, counted round its `pages` pages.
CoverParams SetsOf(const std::string& src, int pages, int sets) {
  CoverParams p = testing::WorkedExampleRequest(src);
  p.CoverPages.clear();
  for (int n = 0; n < 3 * sets; ++n) {
    p.CoverPages.push_back(testing::PageItem(src, std::to_string(n % pages + 1)));
  }
  p.Thicknesses.assign(static_cast<size_t>(sets), 12);
  return p;
}

// The file's bytes without the trailer's /ID, which is new for every write.
std::string WithoutFileId(std::string pdf) {
  size_t at = pdf.rfind("/ID [");
  if (at != std::string::npos) pdf.erase(at, pdf.find(']', at) + 1 - at);
  return pdf;
}

// The cover of a request serialised into memory, as a whole.
std::string InMemoryCover(const CoverParams& p) {
  pdf::SheetWriter sheet;
  pdf::PageImporter importer(sheet.document());
  Status composed = ComposeCover(sheet, importer, p);
  EXPECT_TRUE(composed.ok()) << composed.error().message();
  auto bytes = sheet.Serialise();
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  return bytes.ok() ? *bytes : "";
}

// The folder's entries (hidden ones too), sorted.
std::string Listing(const std::string& dir) {
  return testing::RunCommand({"ls", "-A", dir}).out;
}

TEST(CoverFile, HoldsTheBytesOfTheDocumentSerialisedInMemory) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string example = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  FixtureOptions streams;
  streams.objectStreams = true;
  streams.ascii85Content = true;
  const std::string packed = testing::WriteWorkedExampleSource(dir.File("packed.pdf"), streams);
  // Streams larger than the file writer's buffer go through it as well.
  const std::string pictures = WritePictureSource(dir.File("pictures.pdf"), 6, 700);

  struct Case {
    const char* name;
    CoverParams request;
  };
  std::vector<Case> cases;
  cases.push_back({"worked example with crop marks", testing::WorkedExampleRequest(example)});
  {
    CoverParams p = testing::WorkedExampleRequest(example);
    p.UseCropMark = false;
    p.UsePaperSize = true;
    p.PaperWidth = 560;  // wide enough for the front turned on its side
    p.PaperHeight = 315;
    p.TopMargin = 3;
    p.RightMargin = 5;
    p.UsePageCrop = true;
    p.CropWidth = 210;
    p.CropHeight = 297;
    p.CoverPages[0].Rotate = 90;
    p.Rotate2 = 180;
    p.SpineOffsetX = 1.5;
    cases.push_back({"paper size, page crop, turns and spine offset", p});
  }
  {
    CoverParams p = testing::WorkedExampleRequest(example);
    p.CoverPages[1] = BlankItem();
    p.CoverPages.push_back(testing::PageItem(packed, "1"));
    p.CoverPages.push_back(testing::PageItem(packed, "2"));
    p.CoverPages.push_back(BlankItem(200, 280));
    p.Thicknesses = {10, 0};
    cases.push_back({"empty slots and a second source with object streams", p});
  }
  cases.push_back({"pictures, pages used by more than one set", SetsOf(pictures, 6, 4)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string want = InMemoryCover(c.request);
    ASSERT_FALSE(want.empty());
    auto written = CreateCover(c.request);
    ASSERT_TRUE(written.ok()) << written.error().message();
    auto onDisk = ReadFile(*written);
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(onDisk->size(), want.size());
    EXPECT_TRUE(WithoutFileId(*onDisk) == WithoutFileId(want)) << "the file differs";
    EXPECT_EQ(testing::RunCommand({"qpdf", "--check", *written}).exitCode, 0);
    RemoveQuietly(*written);
  }
  // Nothing but the sources is left: no hidden partial file, no alias.
  EXPECT_EQ(Listing(dir.path()), "book.pdf\npacked.pdf\npictures.pdf\n");
  EXPECT_TRUE(tmp.Entries().empty());
}

// Runs CreateCover in a child process whose files may grow to `limit` bytes
// (writes beyond it fail with EFBIG instead of ending the process); returns
// the error message, or "" when the cover was written.
std::string CreateCoverWithFileSizeLimit(const CoverParams& p, rlim_t limit) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::string message;
    try {
      auto written = CreateCover(p);
      message = written.ok() ? "" : written.error().message();
    } catch (const std::exception& e) {
      message = std::string("raised: ") + e.what();
    }
    (void)!::write(fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string message;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) message.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return message;
}

TEST(CoverFile, AFailedWriteLeavesTheEarlierCoverAndNoPartialFile) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = WritePictureSource(dir.File("pictures.pdf"), 3, 500);
  const CoverParams p = SetsOf(src, 3, 2);
  const std::string target = dir.File("pictures_표지(2세트).pdf");
  ASSERT_TRUE(WriteFileWhole(target, "the earlier cover").ok());

  // The disk "fills up" after 256 KiB of a cover of about 1.5 MB.
  const std::string message = CreateCoverWithFileSizeLimit(p, 256 * 1024);
  EXPECT_EQ(message, std::string("표지 파일 저장 실패: ") + std::strerror(EFBIG));
  EXPECT_EQ(ReadFile(target).value(), "the earlier cover");
  EXPECT_EQ(Listing(dir.path()), "pictures.pdf\npictures_표지(2세트).pdf\n");
  EXPECT_TRUE(tmp.Entries().empty());

  // With room enough the same cover replaces the earlier one.
  EXPECT_EQ(CreateCoverWithFileSizeLimit(p, 64 << 20), "");
  auto written = ReadFile(target);
  ASSERT_TRUE(written.ok());
  EXPECT_GT(written->size(), 1000000u);
  EXPECT_EQ(Listing(dir.path()), "pictures.pdf\npictures_표지(2세트).pdf\n");
}

// The program itself under a file size limit (`ulimit -f`): the write fails
// and is reported like a full disk, instead of the limit's signal ending the
// program with its partial file left beside the cover.
TEST(CoverFile, TheCommandLineReportsAFileSizeLimitAsAFailedWrite) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = WritePictureSource(dir.File("pictures.pdf"), 3, 500);
  const std::string target = dir.File("pictures_표지(2세트).pdf");
  ASSERT_TRUE(WriteFileWhole(target, "the earlier cover").ok());
  Json items = Json::array();
  for (int set = 0; set < 2; ++set) {
    for (int page = 1; page <= 3; ++page) {
      items.push_back({{"pageLabel", std::to_string(page)}, {"filePath", src}});
    }
  }
  Json request = Json::array({{{"coverPages", items}, {"thickness", 10}}});
  auto r = testing::RunCommand({"bash", "-c", "ulimit -f 256 && exec \"$0\" call MakeCoverQuiet \"$1\"",
                                testing::QuarvelBinary(), request.dump()});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find(std::string("표지 파일 저장 실패: ") + std::strerror(EFBIG)), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(target).value(), "the earlier cover");
  EXPECT_EQ(Listing(dir.path()), "pictures.pdf\npictures_표지(2세트).pdf\n");
}

TEST(CoverFile, ADocumentThatCannotBeMadeWritesNothing) {
  ScratchDir dir;
  TempDirOverride tmp;
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  CoverParams p = testing::WorkedExampleRequest(src);
  p.UsePaperSize = true;
  p.PaperWidth = -5;  // a sheet without a size
  p.PaperHeight = 315;
  const std::string target = dir.File("book_(10mm)_표지.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "the earlier cover").ok());
  auto made = CreateCover(p);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().message().rfind("표지 PDF 생성 실패: 표지 용지 크기가 올바르지 않습니다", 0),
            0u)
      << made.error().message();
  EXPECT_EQ(ReadFile(target).value(), "the earlier cover");
  EXPECT_EQ(Listing(dir.path()), "book.pdf\nbook_(10mm)_표지.pdf\n");
}

}  // namespace
}  // namespace quarvel
