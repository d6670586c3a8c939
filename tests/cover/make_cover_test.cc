// The whole cover road through App and through the quarvel program: sources
// that need preparation, bad input, and the files left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/files.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixtureOptions;
using testing::FixturePage;
using testing::kMM;
using testing::Near;
using testing::RenderedPage;
using testing::Rgb;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;
using testing::ToString;
using testing::WriteFixturePdf;

const Rgb kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255};

std::string WriteSource(const std::string& path, const FixtureOptions& o = {}) {
  FixturePage front, spine, back;
  front.width = back.width = 216 * kMM;
  front.height = back.height = spine.height = 303 * kMM;
  spine.width = 10 * kMM;
  front.color = kRed;
  spine.color = kGreen;
  back.color = kBlue;
  WriteFixturePdf(path, {front, spine, back}, o);
  return path;
}

CoverParams Request(const std::string& src) {
  CoverParams p;
  for (const char* label : {"1", "2", "3"}) {
    CoverPageItem item;
    item.PageLabel = label;
    item.FilePath = src;
    p.CoverPages.push_back(item);
  }
  p.Bleed = 3;
  p.Thickness = 10;
  p.UseCropMark = true;
  return p;
}

// Entries of the temporary folder other than the crash log.
std::vector<std::string> LeftInTemp(const TempDirOverride& tmp) {
  auto entries = tmp.Entries();
  entries.erase(std::remove(entries.begin(), entries.end(), "quarvel_crash.log"), entries.end());
  return entries;
}

void ExpectWorkedExampleSheet(const std::string& pdf) {
  RenderedPage r(pdf, 1, 50);
  EXPECT_NEAR(r.width() / r.pxPerMM(), 442, 0.6);
  EXPECT_NEAR(r.height() / r.pxPerMM(), 309, 0.6);
  for (auto [x, want] : {std::pair{100.0, kBlue}, {221.0, kGreen}, {330.0, kRed}}) {
    Rgb got = r.AtMM(x, 150);
    EXPECT_TRUE(Near(got, want)) << x << ": " << ToString(got);
  }
}

TEST(MakeCover, SourcesThatNeedPreparationComposeAndLandBesideTheSource) {
  struct Case {
    const char* name;
    bool ascii85, arrays, objectStreams;
  };
  const Case cases[] = {
      {"ASCII85 content", true, false, false},
      {"indirect content arrays", false, true, false},
      {"cross-reference and object streams", false, false, true},
      {"all three", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});
  }
}

TEST(MakeCover, BadInputFailsCleanly) {
  ScratchDir dir;
  std::string good = WriteSource(dir.File("good.pdf"));
  std::string bytes = ReadFile(good).value();
  ASSERT_TRUE(WriteFileWhole(dir.File("text.pdf"), "just some text").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("cut.pdf"), bytes.substr(0, bytes.size() / 3)).ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("empty.pdf"), "").ok());

  struct Case {
    const char* name;
    std::function<void(CoverParams&)> edit;
    std::string wantPrefix;
  };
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
    EXPECT_EQ(made.error().message().rfind(c.wantPrefix, 0), 0u) << made.error().message();
    EXPECT_EQ(LeftInTemp(tmp), std::vector<std::string>{});
    EXPECT_FALSE(FileExists(dir.File("good_(10mm)_표지.pdf")));
  }

  // A damaged file that still parses (cut in the middle): whatever qpdf
  // recovers, the call ends with a message and leaves nothing behind.
  TempDirOverride tmp;
  App app(AppOptions{dir.File("quarvel.cfg")});
  CoverParams p = Request(dir.File("cut.pdf"));
  auto made = app.makeCoverInternal(false, p);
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
  std::string src = WriteSource(dir.File("책 표지.pdf"), o);
  Json request = Json::array({EncodeJson(Request(src))});
  auto r = RunCommand({QUARVEL_BINARY, "call", "MakeCoverQuiet", request.dump()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::string want = dir.File("책 표지_(10mm)_표지.pdf");
  EXPECT_EQ(Json::parse(r.out), want);
  auto info = RunCommand({"pdfinfo", want});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_NE(info.out.find("Page size:       1252.91 x 875.906 pts"), std::string::npos) << info.out;
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{});

  auto bad = RunCommand({QUARVEL_BINARY, "call", "MakeCoverQuiet",
                         Json::array({EncodeJson(Request(dir.File("none.pdf")))}).dump()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE((bad.out + bad.err).find("파일을 찾을 수 없습니다: " + dir.File("none.pdf")), std::string::npos)
      << bad.out << bad.err;

  auto pages = RunCommand({QUARVEL_BINARY, "call", "GetPageInfo", Json::array({src}).dump()});
  ASSERT_EQ(pages.exitCode, 0) << pages.err;
  Json list = Json::parse(pages.out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]["label"], "00002  10 x 303  0°  " + src);
}

}  // namespace
}  // namespace quarvel
