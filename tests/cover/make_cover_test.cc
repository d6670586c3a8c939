// The whole cover road through App and through the quarvel program: sources
// that need preparation, bad input, and the files left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

using testing::FixtureOptions;
using testing::Near;
using testing::RenderedPage;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::ToString;

using testing::kExampleBack;
using testing::kExampleFront;
using testing::kExampleSpine;

std::string WriteSource(const std::string& path, const FixtureOptions& o = {}) {
  return testing::WriteWorkedExampleSource(path, o);
}

CoverParams Request(const std::string& src) { return testing::WorkedExampleRequest(src); }

// Entries of the temporary folder other than the crash log.
std::vector<std::string> LeftInTemp(const TempDirOverride& tmp) {
  auto entries = tmp.Entries();
  // remove moves the kept names forward and erase cuts off the rest; without a crash log nothing
  // changes.
  entries.erase(std::remove(entries.begin(), entries.end(), "quarvel_crash.log"), entries.end());
  return entries;
}

// Judges the cover by its rendered page. Pixels are converted back to millimetres, so the
// tolerance of 0.6 mm leaves room for rounding to whole pixels.
void ExpectWorkedExampleSheet(const std::string& pdf) {
  RenderedPage r(pdf, 1, 50);
  EXPECT_NEAR(r.width() / r.pxPerMM(), 442, 0.6);
  EXPECT_NEAR(r.height() / r.pxPerMM(), 309, 0.6);
  // One sample for each part, at about half the height: 221 mm is the exact middle of the 442 mm
  // sheet and so falls on the narrow spine, with the back to its left and the front to its right.
  for (auto [x, want] : {std::pair{100.0, kExampleBack}, {221.0, kExampleSpine}, {330.0, kExampleFront}}) {
    Rgb got = r.AtMM(x, 150);
    EXPECT_TRUE(Near(got, want)) << x << ": " << ToString(got);
  }
}

// The file's bytes without its trailer /ID, which differs from run to run.
std::string WithoutFileId(std::string pdf) {
  // The search runs from the end, where the trailer is. The erased length reaches through the
  // closing bracket; a file without an /ID comes back unchanged.
  size_t at = pdf.rfind("/ID [");
  if (at != std::string::npos) pdf.erase(at, pdf.find(']', at) + 1 - at);
  return pdf;
}

// Rendering needs a file, so the bytes are written out first. ASSERT_TRUE leaves only this helper,
// not the calling test, and needs a function that returns void.
void ExpectWorkedExampleSheetBytes(const std::string& bytes, const std::string& scratch) {
  ASSERT_TRUE(WriteFileWhole(scratch, bytes).ok());
  ExpectWorkedExampleSheet(scratch);
}

TEST(MakeCover, SourcesThatNeedPreparationComposeAndLandBesideTheSource) {
  struct Case {
    const char* name;
    bool ascii85, arrays, objectStreams;
  };
  // Each form of source appears alone and then together with the others, so that one preparation
  // step cannot undo another unnoticed.
  const Case cases[] = {
      {"ASCII85 content", true, false, false},
      {"indirect content arrays", false, true, false},
      {"cross-reference and object streams", false, false, true},
      {"all three", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that a cover from the case before cannot pass for this one's.
    ScratchDir dir;
    TempDirOverride tmp;
    FixtureOptions o;
    o.ascii85Content = c.ascii85;
    o.indirectContentArrays = c.arrays;
    o.objectStreams = c.objectStreams;
    std::string src = WriteSource(dir.File("book.pdf"), o);
    App app(AppOptions{dir.File("quarvel.cfg")});
    auto made = app.makeCoverInternal(false, Request(src));
    ASSERT_TRUE(made.ok()) << made.error().message();
    // A cover made from a converted copy is moved back beside the source
    // under the source's name.
    EXPECT_EQ(*made, dir.File("book_(10mm)_표지.pdf"));
    ExpectWorkedExampleSheet(*made);
    // The App still exists here, so the converted copies must be gone when the call returns, not
    // only when the App is destroyed.
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
  }
}

TEST(MakeCover, BadInputFailsCleanly) {
  ScratchDir dir;
  std::string good = WriteSource(dir.File("good.pdf"));
  std::string bytes = ReadFile(good).value();
  ASSERT_TRUE(WriteFileWhole(dir.File("text.pdf"), "just some text").ok());
  // A PDF keeps its trailer and the pointer to its cross-reference data at the end, so the first
  // third lacks both.
  ASSERT_TRUE(WriteFileWhole(dir.File("cut.pdf"), bytes.substr(0, bytes.size() / 3)).ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("empty.pdf"), "").ok());

  struct Case {
    const char* name;
    std::function<void(CoverParams&)> edit;
    std::string wantPrefix;
  };
  // Each edit spoils one thing in an otherwise valid request, and the file errors sit in different
  // entries, so checking only the first entry would not do. The source has three pages, which puts
  // label 00004 one past the end, and five entries are no multiple of 3.
  const Case cases[] = {
      {"missing file", [&](CoverParams& p) { p.CoverPages[1].FilePath = dir.File("gone.pdf"); },
       "파일을 찾을 수 없습니다: " + dir.File("gone.pdf")},
      {"not a PDF", [&](CoverParams& p) { p.CoverPages[2].FilePath = dir.File("text.pdf"); },
       "PDF 콘텐츠 구조 확인을 위한 파일 읽기 실패: "},
      {"empty file", [&](CoverParams& p) { p.CoverPages[0].FilePath = dir.File("empty.pdf"); },
       "PDF 콘텐츠 구조 확인을 위한 파일 읽기 실패: "},
      {"page beyond the last", [&](CoverParams& p) { p.CoverPages[2].PageLabel = "00004  x"; },
       "표지 생성 중 내부 오류: "},
      {"five entries", [&](CoverParams& p) { p.CoverPages.resize(5); },
       "표지로 만들어질 페이지가 부족합니다.(3의 배수)\n현재 목록 갯수: 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirOverride tmp;
    App app(AppOptions{dir.File("quarvel.cfg")});
    CoverParams p = Request(good);
    c.edit(p);
    auto made = app.makeCoverInternal(false, p);
    ASSERT_FALSE(made.ok());
    // Only the start is compared, because some messages go on with details of the cause.
    EXPECT_EQ(made.error().message().rfind(c.wantPrefix, 0), 0u) << made.error().message();
    // A crash log may remain after a failure, so it is left out of the comparison.
    EXPECT_EQ(LeftInTemp(tmp), std::vector<std::string>{});
    EXPECT_FALSE(FileExists(dir.File("good_(10mm)_표지.pdf")));
  }

  // A damaged file that still parses (cut in the middle): whatever qpdf
  // recovers, the call ends with a message and leaves nothing behind.
  TempDirOverride tmp;
  App app(AppOptions{dir.File("quarvel.cfg")});
  CoverParams p = Request(dir.File("cut.pdf"));
  auto made = app.makeCoverInternal(false, p);
  // How much can be recovered is up to qpdf, so both outcomes are accepted, but each must be
  // consistent: success names a file that exists, failure explains itself and leaves no cover.
  if (made.ok()) {
    EXPECT_TRUE(FileExists(*made));
  } else {
    EXPECT_FALSE(made.error().message().empty());
    EXPECT_FALSE(FileExists(dir.File("cut_(10mm)_표지.pdf")));
  }
  EXPECT_EQ(LeftInTemp(tmp), std::vector<std::string>{});
}

TEST(MakeCover, ThroughTheProgram) {
  ScratchDir dir;
  TempDirOverride tmp;
  FixtureOptions o;
  o.ascii85Content = true;
  // The space and the Korean letters have to survive the command line, the JSON and the file name
  // built from this one.
  std::string src = WriteSource(dir.File("책 표지.pdf"), o);
  Json request = Json::array({EncodeJson(Request(src))});
  auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", request.dump()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::string want = dir.File("책 표지_(10mm)_표지.pdf");
  // The whole standard output is parsed, so anything printed besides the JSON result would fail
  // here.
  EXPECT_EQ(Json::parse(r.out), want);
  auto info = RunCommand({"pdfinfo", want});
  ASSERT_EQ(info.exitCode, 0);
  // The sheet of 442 x 309 mm in points: 442 * 72 / 25.4 = 1252.91 and 309 * 72 / 25.4 = 875.906.
  EXPECT_NE(info.out.find("Page size:       1252.91 x 875.906 pts"), std::string::npos) << info.out;
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});

  auto bad = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet",
                         Json::array({EncodeJson(Request(dir.File("none.pdf")))}).dump()});
  EXPECT_EQ(bad.exitCode, 1);
  // Both streams are searched, so the test does not settle which of them carries the message.
  EXPECT_NE((bad.out + bad.err).find("파일을 찾을 수 없습니다: " + dir.File("none.pdf")), std::string::npos)
      << bad.out << bad.err;

  auto pages = RunCommand({testing::QuarvelBinary(), "call", "GetPageInfo", Json::array({src}).dump()});
  ASSERT_EQ(pages.exitCode, 0) << pages.err;
  Json list = Json::parse(pages.out);
  ASSERT_EQ(list.size(), 3u);
  // The second page, the spine. The label starts with the page number in five digits, which is
  // what a request without pageNo is read by.
  EXPECT_EQ(list[1]["label"], "00002  10 x 303  0°  " + src);
}

// The interface names each page by its number and still sends the listed
// label; older requests and scripts send only the label. Both must give the
// same file, and where the two disagree the number decides.
TEST(MakeCover, PageNumberAndLabelOnlyRequestsGiveTheSamePdf) {
  ScratchDir dir;
  TempDirOverride tmp;
  std::string src = WriteSource(dir.File("book.pdf"));
  auto pages = RunCommand({testing::QuarvelBinary(), "call", "GetPageInfo", Json::array({src}).dump()});
  ASSERT_EQ(pages.exitCode, 0) << pages.err;
  const Json listed = Json::parse(pages.out);
  ASSERT_EQ(listed.size(), 3u);

  // A page entry as the interface builds it from a listed page.
  auto entry = [&](const Json& page, bool withNumber) {
    Json item = {{"pageLabel", page["label"]}, {"filePath", page["filePath"]},
                 {"widthMM", page["widthMM"]}, {"heightMM", page["heightMM"]}, {"rotate", 0}};
    // A label-only request lacks the key altogether instead of sending a zero.
    if (withNumber) item["pageNo"] = page["pageNo"];
    return item;
  };
  // All other settings come from the worked example, so the requests differ only in how they name
  // their pages.
  auto request = [&](std::function<Json(size_t)> item) {
    Json r = EncodeJson(Request(src));
    r["coverPages"] = Json::array({item(0), item(1), item(2)});
    return r;
  };
  struct Case {
    const char* name;
    Json request;
  };
  // The order matters: the label-only request comes first and becomes the standard for the rest.
  // In the last case the labels are shifted by one, so page 1 carries the label of page 2 and page
  // 3 that of page 1; if labels decided, the parts would change places and the bytes would differ.
  const Case cases[] = {
      {"label only", request([&](size_t i) { return entry(listed[i], false); })},
      {"pageNo and label", request([&](size_t i) { return entry(listed[i], true); })},
      {"pageNo with an empty label", request([&](size_t i) {
         Json e = entry(listed[i], true);
         e["pageLabel"] = "";
         return e;
       })},
      {"pageNo with another page's label", request([&](size_t i) {
         Json e = entry(listed[i], true);
         e["pageLabel"] = listed[(i + 1) % 3]["label"];
         return e;
       })},
  };
  const std::string out = dir.File("book_(10mm)_표지.pdf");
  std::string first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RunCommand({testing::QuarvelBinary(), "call", "MakeCoverQuiet", Json::array({c.request}).dump()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Json::parse(r.out), out);
    std::string bytes = WithoutFileId(ReadFile(out).value());
    // Removed so that the next request has to write the file anew and cannot pass with this one.
    RemoveQuietly(out);
    // Empty only in the first round, where the cover is checked by its colours and size. Later
    // covers need only equal it byte for byte.
    if (first.empty()) {
      first = bytes;
      ExpectWorkedExampleSheetBytes(bytes, dir.File("first.pdf"));
    } else {
      // Compared inside EXPECT_TRUE, which keeps the binary PDF data out of the failure message.
      EXPECT_TRUE(bytes == first) << "the cover differs from the label-only one";
    }
  }
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel
