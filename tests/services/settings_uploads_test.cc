// Saving a settings document whose pages come from files dropped on the
// browser host: the files live in the run's upload folder, which goes when
// the host closes, so the document keeps copies beside itself and names them.
#include "services/settings_uploads.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "hosts/upload_folder.h"
#include "services/settings_files.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Documents are built in the page's member order (front, spine, back).
using Doc = nlohmann::ordered_json;

Doc PageEntry(const std::string& path) { return Doc{{"pageNo", 1}, {"filePath", path}, {"label", "1"}}; }

class SettingsUploads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(uploads.Open().ok());
    ASSERT_TRUE(MakeDirAll(docs, 0755).ok());
    app.setTransientSourceFolder(uploads.path());
    app.startup(&shell);
  }

  // Drops a file on the page as the browser host receives it.
  std::string Drop(const std::string& name, const std::string& content) {
    auto answer = uploads.Receive(name, [&](const UploadFolder::ChunkSink& sink) {
      return sink(content.data(), content.size());
    });
    EXPECT_EQ(answer.status, 200) << answer.body;
    return Json::parse(answer.body).value("path", "");
  }

  Result<std::string> Save(const Doc& sets, const std::string& as) {
    shell.saveAnswer = as;
    Doc doc = {{"kind", "quarvel-settings"}, {"version", 1}, {"savedAt", "2027-01-02T10:00:00.000Z"},
                {"ui", {{"bleed", 3}}}, {"sets", sets}};
    auto r = app.Call("SaveUISettingsJSON", Json::array({doc.dump()}));
    if (!r) return r.error();
    return r.value().get<std::string>();
  }

  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  std::string docs = dir.File("문서");
  UploadFolder uploads{1 << 20};
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;
};

TEST_F(SettingsUploads, DroppedFilesAreCopiedBesideTheDocumentAndOutliveTheRun) {
  const std::string a = Drop("책.pdf", "%PDF-1.4 first");
  const std::string b = Drop("책.pdf", "%PDF-1.4 second, another file of the same name");
  const std::string outside = dir.File("바깥.pdf");
  ASSERT_TRUE(WriteFileWhole(outside, "%PDF-1.4 mine").ok());
  Doc sets = Doc::array({
      {{"pageCount", 120}, {"front", PageEntry(a)}, {"spine", PageEntry(a)}, {"back", PageEntry(b)}},
      {{"pageCount", 80}, {"front", PageEntry(outside)}, {"spine", nullptr},
       {"back", {{"filePath", "None"}, {"label", "blank"}}}},
  });

  auto saved = Save(sets, docs + "/작업.qrvx");
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  const std::string kept = docs + "/작업_파일";
  EXPECT_EQ(Names(kept), (std::vector<std::string>{"책 (2).pdf", "책.pdf"}));

  uploads.Close();  // the host closes: the run's files are gone
  ASSERT_FALSE(FileExists(a));
  shell.openAnswer = {*saved};
  auto loaded = app.Call("LoadUISettingsJSON", Json::array());
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  Json doc = Json::parse(loaded.value().get<std::string>());
  const Json& s = doc["sets"];
  EXPECT_EQ(s[0]["front"]["filePath"], kept + "/책.pdf");
  EXPECT_EQ(s[0]["spine"]["filePath"], kept + "/책.pdf") << "one copy per file";
  EXPECT_EQ(s[0]["back"]["filePath"], kept + "/책 (2).pdf");
  EXPECT_EQ(s[1]["front"]["filePath"], outside) << "a file of the user's own stays where it is";
  EXPECT_EQ(s[1]["back"]["filePath"], "None");
  EXPECT_EQ(ReadFile(kept + "/책.pdf").value(), "%PDF-1.4 first");
  EXPECT_EQ(ReadFile(kept + "/책 (2).pdf").value(), "%PDF-1.4 second, another file of the same name");
  // Member order is the page's, not sorted.
  EXPECT_LT(loaded.value().get<std::string>().find("\"pageNo\""),
            loaded.value().get<std::string>().find("\"filePath\""));
}

TEST_F(SettingsUploads, SavingAgainUsesTheCopiesAndKeepsOtherContentApart) {
  const std::string a = Drop("a.pdf", "%PDF one");
  Doc sets = Doc::array({{{"front", PageEntry(a)}}});
  ASSERT_TRUE(Save(sets, docs + "/작업.qrvx").ok());
  ASSERT_TRUE(Save(sets, docs + "/작업.qrvx").ok());
  EXPECT_EQ(Names(docs + "/작업_파일"), std::vector<std::string>{"a.pdf"});

  // A later drop of another file under that name never replaces the copy.
  const std::string changed = Drop("a.pdf", "%PDF two");
  ASSERT_TRUE(Save(Doc::array({{{"front", PageEntry(changed)}}}), docs + "/작업.qrvx").ok());
  EXPECT_EQ(Names(docs + "/작업_파일"), (std::vector<std::string>{"a (2).pdf", "a.pdf"}));
  EXPECT_EQ(ReadFile(docs + "/작업_파일/a.pdf").value(), "%PDF one");
}

TEST_F(SettingsUploads, FailedSaveLeavesNoCopiesBehind) {
  const std::string a = Drop("a.pdf", "%PDF one");
  // The document's name is taken by a folder: the document cannot be written.
  ASSERT_TRUE(MakeDirAll(docs + "/작업.qrvx", 0755).ok());
  auto r = Save(Doc::array({{{"front", PageEntry(a)}}}), docs + "/작업.qrvx");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message().rfind("설정 파일 저장 실패: ", 0), 0u) << r.error().message();
  EXPECT_FALSE(FileExists(docs + "/작업_파일"));

  // A dropped file that is gone already: a clear error, and nothing written.
  RemoveQuietly(a);
  r = Save(Doc::array({{{"front", PageEntry(a)}}}), docs + "/다른.qrvx");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message().find("올린 파일을 설정 문서 옆에 복사하지 못했습니다"), std::string::npos)
      << r.error().message();
  EXPECT_EQ(Names(docs), std::vector<std::string>{"작업.qrvx"});
}

TEST(SettingsUploadsText, WithoutRunFilesTheTextIsUntouched) {
  const std::string sets = R"([{"front":{"filePath":"/home/u/a.pdf","widthMM":2.50}}])";
  auto kept = KeepRunFiles(sets, "/tmp/quarvel_upload_x", "/home/u/d.qrvx");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->sets, sets);
  EXPECT_TRUE(kept->madeFiles.empty());
  EXPECT_EQ(DocumentFilesFolder("/home/u/책 작업.QRVX"), "/home/u/책 작업_파일");
  // A path that only begins like the folder is not inside it.
  auto near = KeepRunFiles(R"([{"filePath":"/tmp/quarvel_upload_xy/a.pdf"}])", "/tmp/quarvel_upload_x",
                           "/home/u/d.qrvx");
  ASSERT_TRUE(near.ok());
  EXPECT_TRUE(near->madeFiles.empty());
}

}  // namespace
}  // namespace quarvel
