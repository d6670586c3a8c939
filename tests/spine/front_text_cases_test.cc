// The front texts of the table the window's reader is held to as well
// (tests/data/front_text_cases.json, read by a Vitest suite too).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json_fields.h"
#include "spine/front_text.h"
#include "support/build_paths.h"

namespace quarvel {
namespace {

TEST(FrontTextCases, PagesGiveTheTextsTheWindowReads) {
  std::ifstream in(testing::SourceDir() / "tests/data/front_text_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  const Json table = Json::parse(text.str());
  ASSERT_GE(table["cases"].size(), 3u);
  for (const Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    std::vector<TextRun> runs;
    for (const Json& r : c["runs"]) {
      runs.push_back({r["text"], r["fontSize"], r["x"], r["y"], r["w"], r["h"]});
    }
    const auto got = FrontTextFromRuns(runs, c["height"]);
    if (c["text"].is_null()) {
      EXPECT_FALSE(got) << got->title;
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->title, c["text"]["title"]);
    EXPECT_EQ(got->subtitle, c["text"]["subtitle"]);
    EXPECT_EQ(got->date, c["text"]["date"]);
    EXPECT_EQ(got->organization, c["text"]["organization"]);
  }
}

}  // namespace
}  // namespace quarvel
