// MakeTemplate: one page per set with the very sheet MakeCoverQuiet makes for
// the same request (media, trim and bleed boxes read back from both files),
// labels a text tool reads, and every guide inside the optional content
// group "안내선", so that hiding the group leaves only the crop marks.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "support/cover_fixtures.h"
#include "support/fake_shell.h"
#include "support/page_boxes.h"
#include "support/pdf_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ExpectRect;
using testing::PageBoxes;
using testing::ReadPageBoxes;
using testing::ScratchDir;
using testing::TempDirOverride;

// The sizes of a template without artwork: two sets of empty pages.
Json SizesOnlyRequest() {
  return {{"coverPages", Json::array()},
          {"templateTrimWidthMM", 148},
          {"templateTrimHeightMM", 210},
          {"bleed", 3},
          {"thickness", 15.4},
          {"useCropMark", true},
          {"cropMarkLen", 5},
          {"cropGap", 2}};
}

// Three items make a set, so two sets give six. Each has its own size of 210 by 297 mm, which
// differs from the 148 by 210 mm trim of the sizes-only request.
Json BlankItems(size_t sets) {
  Json items = Json::array();
  for (size_t i = 0; i < 3 * sets; ++i) {
    items.push_back({{"pageLabel", "blank"}, {"filePath", "None"}, {"widthMM", 210}, {"heightMM", 297}});
  }
  return items;
}

// Boxes are compared within 0.05 points, about 0.02 mm. The fatal checks leave only this helper,
// so a caller goes on to its next case after one fails.
void ExpectSameBoxes(const std::vector<PageBoxes>& got, const std::vector<PageBoxes>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    ExpectRect(got[i].media, want[i].media, "MediaBox", 0.05);
    ASSERT_TRUE(want[i].trim && want[i].bleed);
    ExpectRect(got[i].trim, *want[i].trim, "TrimBox", 0.05);
    ExpectRect(got[i].bleed, *want[i].bleed, "BleedBox", 0.05);
  }
}

// Raw mode keeps the text in content order, and folding whitespace lets a label match even where
// the tool broke the line.
std::string Text(const std::string& pdf) {
  auto r = testing::RunCommand({"pdftotext", "-raw", pdf, "-"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Words as the tool separates them, one space between.
  return std::regex_replace(r.out, std::regex("\\s+"), " ");
}

// Member order matters here. The first two folders are made before TMPDIR is redirected, so they
// don't lie inside the counted folder; the desktop folder exists before the variable that names
// it; and the app comes last, so it is built under the changed environment and destroyed before
// that is restored.
class MakeTemplateTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  ScratchDir desktop;
  TempDirOverride tmp;
  testing::ScopedEnv desk{"XDG_DESKTOP_DIR", desktop.path().c_str()};
  App app{AppOptions{dir.File("quarvel.cfg")}};

  // A failed call is recorded as a test failure and gives an empty string, so callers check for
  // that before they open the path.
  std::string Call(const char* op, const Json& args) {
    auto r = app.Call(op, args);
    EXPECT_TRUE(r.ok()) << op << ": " << (r.ok() ? "" : r.error().message());
    return r.ok() ? r->get<std::string>() : "";
  }
};

TEST_F(MakeTemplateTest, PagesHaveTheCoversSheet) {
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  struct Case {
    const char* name;
    Json request;
  };
  std::vector<Case> cases;
  {
    Json r = SizesOnlyRequest();
    r["coverPages"] = BlankItems(2);
    // Unequal values, so that sheets made in the wrong order would not have matching boxes.
    r["thicknesses"] = {15.4, 22};
    cases.push_back({"sizes alone, two sets, crop marks", r});
  }
  {
    Json r = EncodeJson(testing::WorkedExampleRequest(src));
    cases.push_back({"the worked example's pages", r});
  }
  {
    Json r = EncodeJson(testing::WorkedExampleRequest(src));
    // The blank item says 210 by 297 mm and the template trim 200 by 290 mm, so both operations
    // must settle this conflict in the same way.
    r["coverPages"][2] = BlankItems(1)[0];  // an empty back beside a placed front
    r["templateTrimWidthMM"] = 200;
    r["templateTrimHeightMM"] = 290;
    r["usePaperSize"] = true;
    r["paperWidth"] = 480;
    r["paperHeight"] = 330;
    r["rightMargin"] = 10;
    r["topMargin"] = 5;
    cases.push_back({"an empty back on a given paper", r});
  }
  {
    Json r = SizesOnlyRequest();
    r["coverPages"] = BlankItems(1);
    r["uploadMode"] = true;
    cases.push_back({"upload mode", r});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same request goes to both operations and the finished cover is the yardstick; no
    // expected sizes are written down here, so a change made to only one of the two shows up.
    const std::string cover = Call("MakeCoverQuiet", Json::array({c.request}));
    const std::string made = Call("MakeTemplate", Json::array({c.request}));
    ASSERT_FALSE(cover.empty() || made.empty());
    EXPECT_NE(made.find("_템플릿"), std::string::npos) << made;
    ExpectSameBoxes(ReadPageBoxes(made), ReadPageBoxes(cover));
  }
}

TEST_F(MakeTemplateTest, SizesAloneAreEnough) {
  const std::string made = Call("MakeTemplate", Json::array({SizesOnlyRequest()}));
  ASSERT_FALSE(made.empty());
  // With no source file to sit beside, the template goes to the desktop folder. The 15.4 mm
  // thickness appears in the name as 15mm.
  EXPECT_EQ(made, desktop.File("blank_(15mm)_템플릿.pdf"));
  // The cover gets one explicit set of blank pages, which shows that an empty page list stands for
  // exactly that in a template.
  Json withPages = SizesOnlyRequest();
  withPages["coverPages"] = BlankItems(1);
  const std::string cover = Call("MakeCoverQuiet", Json::array({withPages}));
  ExpectSameBoxes(ReadPageBoxes(made), ReadPageBoxes(cover));
  // 148 + 15.4 + 148 by 210, the bleed box 3 mm around it.
  const auto boxes = ReadPageBoxes(made);
  ASSERT_EQ(boxes.size(), 1u);
  // Box edges are in points and are divided back to millimetres: 148 + 15.4 + 148 = 311.4 wide,
  // and 210 + 2 × 3 = 216 high with the bleed.
  EXPECT_NEAR((boxes[0].trim->urx - boxes[0].trim->llx) / testing::kMM, 311.4, 0.05);
  EXPECT_NEAR((boxes[0].bleed->ury - boxes[0].bleed->lly) / testing::kMM, 216, 0.05);
}

TEST_F(MakeTemplateTest, LabelsAreText) {
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  Json r = EncodeJson(testing::WorkedExampleRequest(src));
  // 212 pages are 106 leaves, and 106 × 94 µm is 9.964 mm, which agrees with the 10 mm in the
  // expected spine labels.
  r["templateSpineRules"] = {{{"pageCount", 212}, {"paper", "미색모조 80g"}, {"paperMicrometres", 94}}};
  // The optional second argument is the output path, and it must come back unchanged instead of a
  // name made from the source.
  const std::string made = Call("MakeTemplate", Json::array({r, dir.File("chosen.pdf")}));
  ASSERT_EQ(made, dir.File("chosen.pdf"));
  const std::string text = Text(made);
  for (const char* label : {"뒤표지 210 × 297 mm", "앞표지 210 × 297 mm", "책등 10 mm",
                            "책등 10 mm: 본문 212쪽, 미색모조 80g (94 µm), 양면 인쇄"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label << " in: " << text;
  }
}

// The page's content in order, and the group the guides are in.
struct Inspected {
  std::string content;
  std::string groupName;      // the catalog's only group
  std::string resourceName;   // its name in the page's /Properties
  std::string version;        // of the file's header
};

// Needs a page whose /Contents is one stream. Unless the file has exactly one optional content
// group, it records a failure and returns with only the version filled in.
Inspected Inspect(const std::string& pdf) {
  QPDF q;
  q.processFile(pdf.c_str());
  Inspected out;
  out.version = q.getPDFVersion();
  QPDFObjectHandle ocgs = q.getRoot().getKey("/OCProperties").getKey("/OCGs");
  EXPECT_TRUE(ocgs.isArray() && ocgs.getArrayNItems() == 1);
  if (!ocgs.isArray() || ocgs.getArrayNItems() != 1) return out;
  QPDFObjectHandle group = ocgs.getArrayItem(0);
  out.groupName = group.getKey("/Name").getUTF8Value();
  auto page = QPDFPageDocumentHelper(q).getAllPages().at(0);
  QPDFObjectHandle props = page.getObjectHandle().getKey("/Resources").getKey("/Properties");
  for (const std::string& key : props.getKeys()) {
    // Matched by object identity, because the name under /Properties is the page's own alias and
    // need not resemble the group's /Name.
    if (props.getKey(key).getObjGen() == group.getObjGen()) out.resourceName = key;
  }
  std::shared_ptr<Buffer> data = page.getObjectHandle().getKey("/Contents").getStreamData();
  out.content.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  return out;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST_F(MakeTemplateTest, GuidesAreInTheirOwnGroupAndHide) {
  const std::string made = Call("MakeTemplate", Json::array({SizesOnlyRequest()}));
  ASSERT_FALSE(made.empty());
  const Inspected t = Inspect(made);
  EXPECT_EQ(t.groupName, "안내선");
  // Compared as text, which orders versions rightly as long as each part is a single digit.
  EXPECT_GE(t.version, "1.5");  // the first version with optional content
  ASSERT_FALSE(t.resourceName.empty());
  const size_t begin = t.content.find("/OC " + t.resourceName + " BDC");
  // The first EMC closes the guides only if no other marked section comes before or inside them;
  // the order check below catches one that comes before.
  const size_t end = t.content.find("EMC");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  ASSERT_LT(begin, end);
  // The content is cut in two, so each stroke counts on one side only. A stroked segment ends in
  // "l S", so an outline drawn side by side counts four: 4 + 4 + 12 + 2 makes 22 inside the group.
  const std::string inside = t.content.substr(begin, end - begin);
  const std::string outside = t.content.substr(0, begin) + t.content.substr(end);
  // Bleed and trim outlines, three safe outlines, two folds; the labels' form.
  EXPECT_EQ(Count(inside, " l S"), 4u + 4u + 3 * 4u + 2u);
  // The labels are drawn through a single form, so hiding the group hides them along with the
  // lines.
  EXPECT_EQ(Count(inside, " Do"), 1u);
  // Outside the group: the twelve crop and fold marks, nothing else drawn.
  EXPECT_EQ(Count(outside, " l S"), 12u);
  EXPECT_EQ(Count(outside, " Do"), 0u);

  // Hidden, the guides leave nothing of colour; shown, the trim line is red.
  auto coloured = [](const std::string& pdf) {
    // At 72 dpi one pixel covers one point.
    testing::RenderedPage r(pdf, 1, 72);
    int n = 0;
    for (int y = 0; y < r.height(); ++y) {
      for (int x = 0; x < r.width(); ++x) {
        const testing::Rgb c = r.AtPixel(x, y);
        // The spread between channels tells colour from grey: black, white and smoothed grey edges
        // give about 0, pure red gives 255. The limit of 40 leaves room for slight tints.
        if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 40) ++n;
      }
    }
    return n;
  };
  EXPECT_GT(coloured(made), 100);
  const std::string hidden = dir.File("hidden.pdf");
  {
    QPDF q;
    q.processFile(made.c_str());
    QPDFObjectHandle ocp = q.getRoot().getKey("/OCProperties");
    QPDFObjectHandle d = ocp.getKey("/D");
    d.replaceKey("/ON", QPDFObjectHandle::newArray());
    // The group moves from /ON to /OFF in the default configuration, as a viewer's layer switch
    // would have it. The copied array still refers to the same group object, and the page content
    // is not touched.
    d.replaceKey("/OFF", ocp.getKey("/OCGs").shallowCopy());
    QPDFWriter w(q, hidden.c_str());
    w.write();
  }
  EXPECT_EQ(coloured(hidden), 0);
}

TEST_F(MakeTemplateTest, SavesWhereTheUserSays) {
  const std::string src = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  const Json request = EncodeJson(testing::WorkedExampleRequest(src));
  testing::FakeShell shell;
  // The app keeps a bare pointer to this local shell, so it is cleared at the end of the test; the
  // fixture's app outlives the shell.
  app.ctx.store(&shell);
  struct Case {
    const char* name;
    std::string answer;  // of the save dialog
    std::string want;    // the path written; "" nothing
  };
  const Case cases[] = {
      {"a name without extension gets one", dir.File("for designer"), dir.File("for designer.pdf")},
      {"a PDF name is kept", dir.File("b.PDF"), dir.File("b.PDF")},
      {"cancelled", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.saveAnswer = c.answer;
    // Cancelling is a successful call with an empty path, not an error, since Call would report an
    // error as a failure.
    EXPECT_EQ(Call("MakeTemplateAs", Json::array({request})), c.want);
    // The dialog offers the name the template gets beside its source.
    EXPECT_EQ(shell.lastDialog.defaultDirectory, dir.path());
    EXPECT_EQ(shell.lastDialog.defaultFilename, "book_(10mm)_템플릿.pdf");
    if (!c.want.empty()) EXPECT_EQ(ReadPageBoxes(c.want).size(), 1u);
  }
  // The name offered in the dialog is only a proposal: nothing may be written under it when the
  // user picks another or cancels.
  EXPECT_FALSE(FileExists(dir.File("book_(10mm)_템플릿.pdf")));
  app.ctx.store(nullptr);
}

TEST_F(MakeTemplateTest, BadRequestsAreRefusedInKorean) {
  struct Case {
    const char* name;
    Json args;
    const char* says;
  };
  Json wide = SizesOnlyRequest();
  wide["templateTrimWidthMM"] = 6000;
  Json missing = SizesOnlyRequest();
  missing["coverPages"] = BlankItems(1);
  // Only the first item names a file that does not exist; the other two stay blank, so the refusal
  // can come from nothing else.
  missing["coverPages"][0] = {{"pageLabel", "1"}, {"filePath", dir.File("gone.pdf")}};
  Json small = SizesOnlyRequest();
  small["usePaperSize"] = true;
  // The sheet needs at least 311.4 mm across for its trim alone, so 200 mm cannot hold it. The
  // message must name the set, counted from 1.
  small["paperWidth"] = 200;
  small["paperHeight"] = 200;
  // Each refusal must mention what is at fault, so only a telling part of the message is matched.
  // The sizes-only requests would by default be saved on the desktop, which is why that folder is
  // checked for leftovers at the end.
  const Case cases[] = {
      {"trim out of range", Json::array({wide}), "templateTrimWidthMM"},
      {"a missing source", Json::array({missing}), "파일을 찾을 수 없습니다"},
      {"paper too small", Json::array({small}), "세트 1"},
      {"path of the wrong type", Json::array({SizesOnlyRequest(), 5}), "저장 경로"},
      {"no request", Json::array(), "인수"},
  };
  for (const Case& c : cases) {
    auto r = app.Call("MakeTemplate", c.args);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error().message().find(c.says), std::string::npos)
        << c.name << ": " << r.error().message();
  }
  // Nothing was written, not even in part.
  EXPECT_TRUE(std::filesystem::is_empty(desktop.path()));
}

}  // namespace
}  // namespace quarvel
