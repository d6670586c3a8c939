// The work kept between runs (KeepWork, TakeKeptWork) and the interface's
// stored preferences (LoadPreferences, StorePreference), through the
// operation table as the page calls them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "support/fake_shell.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

class KeptWork : public ::testing::Test {
 protected:
  void SetUp() override { app.startup(&shell); }

  OpResult Keep(const std::string& text) { return app.Call("KeepWork", Json::array({text})); }
  OpResult Take() { return app.Call("TakeKeptWork", Json::array()); }
  std::string KeptFile() const { return tmp.statePath() + "/work.qrvx"; }

  // A document of two sets naming `front` and `spine`, the second back blank.
  static std::string TwoSets(const std::string& front, const std::string& spine) {
    Json page = {{"pageNo", 1}, {"filePath", front}};
    Json spinePage = {{"pageNo", 2}, {"filePath", spine}};
    Json blank = {{"pageNo", 0}, {"filePath", "None"}, {"label", "blank"}};
    Json doc = {{"kind", "quarvel-settings"},
                {"version", 1},
                {"savedAt", "2027-01-02T10:00:00.000Z"},
                {"ui", {{"bleed", 3}}},
                {"sets", Json::array({Json{{"front", page}, {"spine", spinePage}, {"back", blank}},
                                      Json{{"front", nullptr}, {"spine", page}, {"back", blank}}})}};
    return doc.dump();
  }

  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("config/quarvel.cfg")}};
  testing::FakeShell shell;
};

TEST_F(KeptWork, NothingKeptGivesNull) {
  auto r = Take();
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_TRUE(r.value().is_null());
}

TEST_F(KeptWork, KeptWorkComesBackWithTheFilesThatAreGone) {
  const std::string here = dir.File("표지.pdf");
  testing::WriteFixturePdf(here, {testing::PageOfMM(210, 297), testing::PageOfMM(20, 297)});
  const std::string gone = dir.File("사라진.pdf");
  const std::string text = TwoSets(here, gone);

  ASSERT_TRUE(Keep(text).ok());
  // The state folder is made, owner-only, and holds the document in its file form.
  struct stat st {};
  ASSERT_EQ(::stat(tmp.statePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto kept = ReadFile(KeptFile());
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(Json::parse(kept.value())["sets"], Json::parse(text)["sets"]);

  auto r = Take();
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(Json::parse(r.value()["text"].get<std::string>())["sets"].size(), 2u);
  // Each missing file once, with the reason a second start gives; the blank marker is no file.
  ASSERT_EQ(r.value()["missing"].size(), 1u);
  EXPECT_EQ(r.value()["missing"][0]["path"], gone);
  EXPECT_NE(r.value()["missing"][0]["error"].get<std::string>().find("파일을 찾을 수 없습니다"), std::string::npos);
  // The pages of the file that is there may be drawn at once.
  EXPECT_TRUE(app.servedFiles().Allowed(here));
  EXPECT_FALSE(app.servedFiles().Allowed(gone));
}

TEST_F(KeptWork, RefusedTextsLeaveTheKeptWorkAsItWas) {
  const std::string first = TwoSets(dir.File("a.pdf"), dir.File("b.pdf"));
  ASSERT_TRUE(Keep(first).ok());
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "[";
  const std::string refused[] = {
      "",
      "not json",
      R"({"kind":"something-else","sets":[]})",
      R"({"kind":"quarvel-settings","sets":)" + deep,
  };
  for (const std::string& text : refused) {
    auto r = Keep(text);
    ASSERT_FALSE(r.ok()) << text.substr(0, 40);
    EXPECT_EQ(r.error().message().rfind("작업 상태를 저장하지 못했습니다", 0), 0u) << r.error().message();
  }
  EXPECT_EQ(Json::parse(ReadFile(KeptFile()).value())["sets"], Json::parse(first)["sets"]);
  // Nothing half-written is left beside it.
  int entries = 0;
  for (const std::string& name : FolderEntries(tmp.statePath())) entries += name != "quarvel_launched";
  EXPECT_EQ(entries, 1);
}

// The browser host's dropped files go with its run; the kept work names
// copies of them beside itself, which the next run finds.
TEST_F(KeptWork, DroppedFilesOfTheRunAreKeptBesideTheWork) {
  const std::string uploads = dir.File("run-uploads");
  ASSERT_TRUE(MakeDirAll(uploads, 0700).ok());
  const std::string dropped = uploads + "/책.pdf";
  testing::WriteFixturePdf(dropped, {testing::PageOfMM(210, 297), testing::PageOfMM(20, 297)});
  const std::string outside = dir.File("표지.pdf");
  testing::WriteFixturePdf(outside, {testing::PageOfMM(210, 297), testing::PageOfMM(20, 297)});
  app.setTransientSourceFolder(uploads);

  // Kept twice while the user works: the same copy serves both times.
  ASSERT_TRUE(Keep(TwoSets(dropped, outside)).ok());
  auto keptAgain = Keep(TwoSets(dropped, outside));
  ASSERT_TRUE(keptAgain.ok()) << keptAgain.error().message();
  const std::string copies = tmp.statePath() + "/work_파일";
  EXPECT_EQ(FolderEntries(copies), std::vector<std::string>{"책.pdf"});
  RemoveTreeQuietly(uploads);  // the host closed
  ASSERT_FALSE(FileExists(dropped));

  App next{AppOptions{dir.File("config/quarvel.cfg")}};
  auto r = next.Call("TakeKeptWork", Json::array());
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value()["missing"], Json::array());
  const Json sets = Json::parse(r.value()["text"].get<std::string>())["sets"];
  EXPECT_EQ(sets[0]["front"]["filePath"], copies + "/책.pdf");
  EXPECT_EQ(sets[1]["spine"]["filePath"], copies + "/책.pdf");
  EXPECT_EQ(sets[0]["spine"]["filePath"], outside);  // a file of its own place stays named there
  EXPECT_TRUE(next.servedFiles().Allowed(copies + "/책.pdf"));
}

TEST_F(KeptWork, GivenOncePerRun) {
  ASSERT_TRUE(Keep(TwoSets(dir.File("a.pdf"), dir.File("b.pdf"))).ok());
  auto first = Take();
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value().is_object());
  // A second page of the same run (another tab) starts from its own state.
  EXPECT_TRUE(Take().value().is_null());
}

TEST_F(KeptWork, DamagedKeptFileIsAKoreanError) {
  ASSERT_TRUE(MakeDirAll(tmp.statePath(), 0700).ok());
  for (const std::string& content : {std::string("{\"kind\":"), std::string(R"({"kind":"other"})")}) {
    ASSERT_TRUE(WriteFileWhole(KeptFile(), content).ok());
    App run{AppOptions{dir.File("config/quarvel.cfg")}};
    auto r = run.Call("TakeKeptWork", Json::array());
    ASSERT_FALSE(r.ok()) << content;
    EXPECT_EQ(r.error().message().rfind("이전 작업을 불러오지 못했습니다", 0), 0u) << r.error().message();
  }
}

class StoredPreferences : public ::testing::Test {
 protected:
  OpResult Load() { return app.Call("LoadPreferences", Json::array()); }
  OpResult Store(const std::string& name, const std::string& value) {
    return app.Call("StorePreference", Json::array({name, value}));
  }
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("config/quarvel/quarvel.cfg")}};
};

TEST_F(StoredPreferences, LiveBesideTheConfigurationAndSurviveAnotherApp) {
  EXPECT_EQ(Load().value(), Json::object());
  ASSERT_TRUE(Store("quarvel-last-printer", "사무실 프린터").ok());
  ASSERT_TRUE(Store("quarvel_layout_v2", R"({"colLeft":320,"rowFile":160})").ok());
  ASSERT_TRUE(Store("quarvel-last-printer", "PDF").ok());
  EXPECT_TRUE(FileExists(dir.File("config/quarvel/preferences.json")));

  App next{AppOptions{dir.File("config/quarvel/quarvel.cfg")}};
  auto r = next.Call("LoadPreferences", Json::array());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), (Json{{"quarvel-last-printer", "PDF"}, {"quarvel_layout_v2", R"({"colLeft":320,"rowFile":160})"}}));
}

TEST_F(StoredPreferences, BoundsAndDamageNeverLoseTheOthers) {
  ASSERT_TRUE(Store("quarvel_usage_tour_tts", "0").ok());
  EXPECT_FALSE(Store("", "x").ok());
  EXPECT_FALSE(Store(std::string(200, 'n'), "x").ok());
  EXPECT_FALSE(Store("big", std::string(20 * 1024, 'v')).ok());
  EXPECT_EQ(Load().value(), (Json{{"quarvel_usage_tour_tts", "0"}}));

  // Members that are not texts are left out of a file edited by hand; a damaged file reads as empty.
  const std::string file = dir.File("config/quarvel/preferences.json");
  ASSERT_TRUE(WriteFileWhole(file, R"({"a":"1","b":2,"c":null})").ok());
  EXPECT_EQ(Load().value(), (Json{{"a", "1"}}));
  ASSERT_TRUE(WriteFileWhole(file, "{broken").ok());
  EXPECT_EQ(Load().value(), Json::object());
}

TEST_F(StoredPreferences, StoresFromManyThreadsAllArrive) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([this, i] { ASSERT_TRUE(Store("key" + std::to_string(i), std::to_string(i)).ok()); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Load().value().size(), 8u);
}

}  // namespace
}  // namespace quarvel
