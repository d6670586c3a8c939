// CalcSpine against the table of cases the interface's rule is held to as
// well, its refusals, and a request whose sets carry spine make-ups:
// the sheet's spine is as wide as CalcSpine says.
#include "cover/spine_makeup.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "core/files.h"
#include "cover/thickness.h"
#include "support/build_paths.h"
#include "support/cover_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// A failed read is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller then gets an empty array and has to check the size itself before relying on
// the cases.
Json SharedCases() {
  auto text = ReadFile((testing::SourceDir() / "tests/data/spine_cases.json").string());
  EXPECT_TRUE(text.ok());
  return text ? Json::parse(*text)["cases"] : Json::array();
}

TEST(CalcSpine, SharedCases) {
  const Json cases = SharedCases();
  // Without a floor on the count, an empty or cut-down table would let the loop below pass having
  // checked little or nothing.
  ASSERT_GE(cases.size(), 10u);
  for (const Json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    SpineSpec spec;
    ASSERT_TRUE(DecodeJson(c["spec"], spec).ok());
    auto got = CalcSpine(spec);
    ASSERT_TRUE(got.ok()) << got.error().message();
    EXPECT_DOUBLE_EQ(got->ThicknessMM, c["thicknessMM"].get<double>());
    if (c.contains("unroundedMM")) EXPECT_NEAR(got->UnroundedMM, c["unroundedMM"].get<double>(), 1e-9);
    if (c.contains("parts")) {
      // A count mismatch ends the test here, since the loop indexes both lists by the same i.
      ASSERT_EQ(got->Parts.size(), c["parts"].size());
      for (size_t i = 0; i < got->Parts.size(); ++i) {
        const Json& want = c["parts"][i];
        EXPECT_EQ(got->Parts[i].Kind, want["kind"].get<std::string>()) << i;
        // A table entry without "section" expects 0, the value for a part that belongs to no
        // section.
        EXPECT_EQ(got->Parts[i].Section, want.value("section", 0)) << i;
        EXPECT_NEAR(got->Parts[i].MM, want["mm"].get<double>(), 1e-9) << i;
        EXPECT_FALSE(got->Parts[i].Label.empty());
      }
    }
    // The plain cases are CalcThickness's numbers, through the operation too.
    if (c.contains("calcThickness")) {
      // The array holds CalcThickness's arguments in call order: an integer, a number and a
      // boolean.
      const Json& a = c["calcThickness"];
      EXPECT_DOUBLE_EQ(CalcThickness(a[0].get<int>(), a[1].get<double>(), a[2].get<bool>()), got->ThicknessMM);
    }
  }
}

TEST(CalcSpine, OperationAnswersThicknessAndParts) {
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  // This relies on the table's order: the 16 mm, the four parts and their positions below belong
  // to its first case, so a new case must not be put before it.
  const Json spec = SharedCases()[0]["spec"];
  auto r = app.Call("CalcSpine", Json::array({spec}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_DOUBLE_EQ((*r)["thicknessMM"].get<double>(), 16);
  ASSERT_EQ((*r)["parts"].size(), 4u);
  EXPECT_EQ((*r)["parts"][0]["kind"], "section");
  EXPECT_EQ((*r)["parts"][0]["section"], 1);
  // In the JSON answer a part outside any section omits the key, where the struct holds 0.
  EXPECT_FALSE((*r)["parts"][1].contains("section"));
  EXPECT_NE((*r)["parts"][3]["label"].get<std::string>().find("올림"), std::string::npos);
  // CalcThickness keeps its three arguments.
  auto plain = app.Call("CalcThickness", Json::parse("[200, 94, true]"));
  ASSERT_TRUE(plain.ok());
  // 200 pages are 100 leaves, and 100 x 94 micrometres is 9.4 mm.
  EXPECT_DOUBLE_EQ(plain->get<double>(), 9.4);
}

TEST(CalcSpine, RefusesWhatNoBookHas) {
  struct Case {
    const char* spec;
    const char* names;
  };
  // Each row pairs a request with text its refusal must contain, mostly the path of the offending
  // field. Section indexes in these paths count from 0, so sections[1] is the second section.
  const Case cases[] = {
      {R"({})", "sections"},
      {R"({"sections":[]})", "sections"},
      {R"({"sections":[{"pages":-2,"micrometres":90}]})", "sections[0].pages"},
      {R"({"sections":[{"pages":10,"micrometres":90},{"pages":10,"micrometres":2500}]})", "sections[1].micrometres"},
      {R"({"sections":[{"pages":10,"micrometres":90}],"coverMicrometres":-1})", "coverMicrometres"},
      {R"({"sections":[{"pages":10,"micrometres":90}],"endpaperLeaves":5000})", "endpaperLeaves"},
      {R"({"sections":[{"pages":10,"micrometres":90}],"glueMM":80})", "glueMM"},
      {R"({"sections":[{"pages":10,"micrometres":90}],"roundStepMM":-0.5})", "roundStepMM"},
      {R"({"sections":[{"pages":10,"micrometres":90}],"roundMode":"down"})", "roundMode"},
      {R"({"sections":[{"pages":100000,"micrometres":2000}]})", "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    SpineSpec spec;
    // Decoding has to accept every row, even the one with no sections: ranges, required fields and
    // mode names are judged by CalcSpine, and only a wrong JSON type fails earlier.
    ASSERT_TRUE(DecodeJson(Json::parse(c.spec), spec).ok());
    auto r = CalcSpine(spec);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message().find(c.names), std::string::npos) << r.error().message();
    EXPECT_NE(r.error().message().find("책등"), std::string::npos) << r.error().message();
  }
  // A value of the wrong type is refused while reading.
  SpineSpec spec;
  EXPECT_FALSE(DecodeJson(Json::parse(R"({"sections":[{"pages":"320"}]})"), spec).ok());
}

// Three sets; the second carries a two-section make-up with glue and
// rounding. Its thickness and its spine panel take CalcSpine's width; the
// others keep the numbers the request gives.
TEST(CalcSpine, RequestSpinesGiveTheSheetsSpineWidth) {
  testing::ScratchDir dir;
  App app(AppOptions{dir.File("quarvel.cfg")});
  CoverParams p;
  for (int i = 0; i < 3; ++i) {
    // Each set takes three consecutive items, front, spine, back, so the loop yields nine items
    // for three sets.
    p.CoverPages.push_back(testing::BlankItem(150, 220));
    p.CoverPages.push_back(testing::BlankItem());
    p.CoverPages.push_back(testing::BlankItem(150, 220));
  }
  p.Thickness = 10;
  p.Thicknesses = {10, 3, 7};
  const Json spec = Json::parse(R"({"sections":[{"pages":240,"micrometres":94},{"pages":16,"micrometres":160}],
                                    "glueMM":1,"roundStepMM":0.5})");
  Json request = EncodeJson(p);
  // Null leaves the first set's thickness alone, and so does the absent entry for the third.
  request["spines"] = Json::array({nullptr, spec});
  auto want = app.Call("CalcSpine", Json::array({spec}));
  ASSERT_TRUE(want.ok());
  const double width = (*want)["thicknessMM"].get<double>();
  // 120 leaves x 0.094 + 8 leaves x 0.16 = 12.56 mm; 1 mm of glue makes 13.56, and the nearest 0.5
  // step is 13.5. Rounding up would give 14.
  ASSERT_DOUBLE_EQ(width, 13.5);

  CoverParams decoded;
  ASSERT_TRUE(DecodeJson(request, decoded).ok());
  EXPECT_EQ(decoded.Thicknesses, (std::vector<double>{10, 13.5, 7}));
  // Decoding moves the computed widths into Thicknesses and leaves no make-up behind, so later
  // steps read a single source for the spine width.
  EXPECT_TRUE(decoded.Spines.empty());
  const double spines[] = {10, 13.5, 7};
  for (int set = 0; set < 3; ++set) {
    auto layout = app.Call("GetSheetLayout", Json::array({request, set}));
    ASSERT_TRUE(layout.ok()) << layout.error().message();
    // Panel 1 is the spine, between the two faces.
    EXPECT_NEAR((*layout)["panels"][1]["rect"]["w"].get<double>(), spines[set], 1e-6) << set;
  }

  // A set past the thickness list: its entries before it take Thickness.
  Json longer = request;
  longer["thicknesses"] = Json::array({4});
  longer["spines"] = Json::array({nullptr, nullptr, spec});
  CoverParams third;
  ASSERT_TRUE(DecodeJson(longer, third).ok());
  // Set 2 has neither a list entry nor a make-up, so it is filled with Thickness, 10, to let 13.5
  // land at index 2.
  EXPECT_EQ(third.Thicknesses, (std::vector<double>{4, 10, 13.5}));

  // A refused make-up names its set; nothing is made of it.
  request["spines"][1]["roundMode"] = "sideways";
  // The set argument counts from 0 while the message counts from 1, so index 1 is reported as set
  // 2.
  auto bad = app.Call("GetSheetLayout", Json::array({request, 1}));
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message().find("세트 2의 책등 사양"), std::string::npos) << bad.error().message();
}

}  // namespace
}  // namespace quarvel
