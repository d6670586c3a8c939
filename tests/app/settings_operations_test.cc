// SaveUISettingsJSON and LoadUISettingsJSON through the shell's dialogs:
// names, messages, the written file, whole replacement, and the loaded bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/files.h"
#include "support/fake_shell.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Compact input whose members stand in the same order as in the expected file below.
const char kDocument[] =
    R"({"kind":"quarvel-settings","version":1,"savedAt":"2026-12-15T01:02:03.456Z",)"
    R"("ui":{"bleed":3,"defaultPaperKey":"m80"},"sets":[{"pageCount":120,"front":null}]})";

// The saved form of kDocument: two-space indentation, member order kept, no newline at the end.
// Tests compare it byte for byte, so a change in how documents are written shows up here first.
const char kWritten[] =
    "{\n"
    "  \"kind\": \"quarvel-settings\",\n"
    "  \"version\": 1,\n"
    "  \"savedAt\": \"2026-12-15T01:02:03.456Z\",\n"
    "  \"ui\": {\n"
    "    \"bleed\": 3,\n"
    "    \"defaultPaperKey\": \"m80\"\n"
    "  },\n"
    "  \"sets\": [\n"
    "    {\n"
    "      \"pageCount\": 120,\n"
    "      \"front\": null\n"
    "    }\n"
    "  ]\n"
    "}";

// Runs both operations against a FakeShell whose saveAnswer and openAnswer stand for what the user
// picks, so a test sets the answer before it calls Save or Load. The member order matters, because
// docs and app take their paths from dir. docs is only a path until SetUpDocs creates the folder,
// which each test writing there does first.
class SettingsOperations : public ::testing::Test {
 protected:
  void SetUp() override { app.startup(&shell); }

  // The document travels as one JSON string, not as a nested object, so parsing it is left to the
  // operation.
  OpResult Save(const std::string& text) {
    return app.Call("SaveUISettingsJSON", Json::array({text}));
  }
  OpResult Load() { return app.Call("LoadUISettingsJSON", Json::array()); }

  // Names in the document folder, sorted (the configuration file aside).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(docs)) {
      names.push_back(e.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted before they can be compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  std::string docs = dir.File("문서");
  App app{AppOptions{dir.File("quarvel.cfg")}};
  testing::FakeShell shell;

  // Has to return void, because ASSERT_TRUE leaves the function with a bare return on failure.
  void SetUpDocs() { ASSERT_TRUE(MakeDirAll(docs, 0755).ok()); }
};

TEST_F(SettingsOperations, SaveWritesTheFileFormThroughTheSaveDialog) {
  SetUpDocs();
  shell.saveAnswer = docs + "/작업.qrvx";
  auto r = Save(kDocument);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), docs + "/작업.qrvx");
  EXPECT_EQ(ReadFile(docs + "/작업.qrvx").value(), kWritten);
  struct stat st {};
  ASSERT_EQ(::stat((docs + "/작업.qrvx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_TRUE(st.st_mode & S_IWUSR) << "not read-only";

  EXPECT_EQ(shell.lastDialog.title, "Ostrel Quarvel 설정 저장");
  EXPECT_EQ(shell.lastDialog.defaultFilename, "Quarvel-설정.qrvx");
  EXPECT_TRUE(shell.lastDialog.defaultDirectory.empty());
  ASSERT_EQ(shell.lastDialog.filters.size(), 1u);
  EXPECT_EQ(shell.lastDialog.filters[0].displayName, "Ostrel Quarvel 문서 (*.qrvx)");
  EXPECT_EQ(shell.lastDialog.filters[0].patterns.front(), "*.qrvx");
}

TEST_F(SettingsOperations, SaveAppendsTheExtensionUnlessTheNameHasIt) {
  SetUpDocs();
  struct Case {
    std::string chosen, written;
  };
  // The extension test ignores letter case, so BIG.QRVX stays as it is, while data.json counts as
  // lacking the extension and becomes data.json.qrvx. White space around the answer is trimmed
  // before the path is used.
  const Case cases[] = {
      {docs + "/plain", docs + "/plain.qrvx"},
      {docs + "/data.json", docs + "/data.json.qrvx"},
      {docs + "/BIG.QRVX", docs + "/BIG.QRVX"},
      {"  " + docs + "/trimmed.qrvx\n", docs + "/trimmed.qrvx"},
  };
  for (const Case& c : cases) {
    shell.saveAnswer = c.chosen;
    auto r = Save(kDocument);
    ASSERT_TRUE(r.ok()) << c.chosen << ": " << r.error().message();
    EXPECT_EQ(r.value(), c.written);
    EXPECT_EQ(ReadFile(c.written).value(), kWritten) << c.written;
  }
  // std::sort orders by character value, so the upper-case name comes first. The full list also
  // shows that no file was left under a name as chosen, such as plain.
  EXPECT_EQ(Files(), (std::vector<std::string>{"BIG.QRVX", "data.json.qrvx", "plain.qrvx",
                                               "trimmed.qrvx"}));
}

TEST_F(SettingsOperations, SaveRefusalsCancelAndDialogFailure) {
  SetUpDocs();
  // A usable answer is set beforehand, so the refusals below cannot be put down to the dialog.
  shell.saveAnswer = docs + "/x.qrvx";
  struct Case {
    std::string text, message;
  };
  // Text without content has a message of its own. Text that has content but the wrong shape gets
  // the format message followed by a reason: a list, a version given as a string, an object cut
  // off halfway.
  const Case refused[] = {
      {" \n\t\xE3\x80\x80", "저장할 설정 내용이 없습니다"},
      {"", "저장할 설정 내용이 없습니다"},
      {"[1]", "설정 JSON 형식이 올바르지 않습니다: "},
      {R"({"version":"1"})", "설정 JSON 형식이 올바르지 않습니다: "},
      {"{\"ui\":", "설정 JSON 형식이 올바르지 않습니다: "},
  };
  for (const Case& c : refused) {
    auto r = Save(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(r.error().message().rfind(c.message, 0), 0u) << r.error().message();
  }
  // Has to be checked before the saves below, which do get as far as the dialog.
  EXPECT_EQ(shell.dialogs, 0) << "no dialog for a refused text";

  // An answer of blanks is trimmed to nothing and counts as a cancel, which is a success with an
  // empty path and not an error.
  shell.saveAnswer = "   ";
  auto cancelled = Save(kDocument);
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(cancelled.value(), "");

  shell.failDialogs = true;
  auto failed = Save(kDocument);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "대화 상자 오류") << "the dialog's own error";
  EXPECT_TRUE(Files().empty()) << "nothing written";
}

TEST_F(SettingsOperations, SaveReplacesAWholeDocumentOrLeavesTheOldOne) {
  SetUpDocs();
  const std::string path = docs + "/job.qrvx";
  ASSERT_TRUE(WriteFileWhole(path, "earlier document").ok());
  ::chmod(path.c_str(), 0444);
  // The target now exists with mode 0444. Saving must still succeed, and the file that results
  // must be writable by its owner, so the old mode is not carried over.
  shell.saveAnswer = path;
  auto r = Save(kDocument);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(ReadFile(path).value(), kWritten);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR) << "the replaced document is not read-only";

  // A full disk, as the process's file size limit: the write fails, the
  // message says so, and the earlier document stays whole with nothing beside it.
  const std::string big =
      R"({"ui":{"note":")" + std::string(4096, 'x') + R"("},"sets":[]})";
  // The limit applies to the whole process, so the order matters. SIGXFSZ is ignored first,
  // because its default action would end the test program; with it ignored, a write past the limit
  // fails with an error. The old limit and handler are restored before the outcome is asserted,
  // since a failing ASSERT returns at once and would leave them in force for later tests.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The note alone has 4096 characters, so the document cannot fit into 1024 bytes.
  auto full = Save(big);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().message().rfind("설정 파일 저장 실패: ", 0), 0u) << full.error().message();
  // The content from the first save must still be there in full, not cut short or emptied.
  EXPECT_EQ(ReadFile(path).value(), kWritten);
  EXPECT_EQ(Files(), std::vector<std::string>{"job.qrvx"}) << "no partial file left";

  // A folder where the file should be: refused with the message, folder untouched.
  ASSERT_TRUE(MakeDirAll(docs + "/folder.qrvx", 0755).ok());
  shell.saveAnswer = docs + "/folder.qrvx";
  auto onFolder = Save(kDocument);
  ASSERT_FALSE(onFolder.ok());
  EXPECT_EQ(onFolder.error().message().rfind("설정 파일 저장 실패: ", 0), 0u);
  EXPECT_TRUE(IsDirectory(docs + "/folder.qrvx"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"folder.qrvx", "job.qrvx"}));

  // The parent folders do not exist, and saving reports that as a failure instead of creating
  // them.
  shell.saveAnswer = docs + "/missing/folder/x.qrvx";
  auto noFolder = Save(kDocument);
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.error().message().rfind("설정 파일 저장 실패: ", 0), 0u);
}

// The page draws a loaded document's pages at once: the PDFs it names are
// served from the load on, before the page has read them.
TEST_F(SettingsOperations, LoadServesThePdfsTheDocumentNames) {
  SetUpDocs();
  const std::string pdf = docs + "/원고.pdf";
  // The PDF has to be on disk before the load, since a path that names no file gets no grant.
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}});
  // One side names a file and the other is null, so collecting the paths has to cope with a side
  // that is not an object.
  const Json doc{{"kind", "quarvel-settings"},
                 {"sets", Json::array({Json{{"front", {{"filePath", pdf}}}, {"back", nullptr}}})}};
  ASSERT_TRUE(WriteFileWhole(docs + "/job.qrvx", doc.dump()).ok());
  // Taken before the load, this shows that the grant comes from the load itself.
  EXPECT_FALSE(app.servedFiles().Allowed(pdf));
  shell.openAnswer = {docs + "/job.qrvx"};
  ASSERT_TRUE(Load().ok());
  EXPECT_TRUE(app.servedFiles().Allowed(pdf));
  // The document itself is not a page source.
  EXPECT_FALSE(app.servedFiles().Allowed(docs + "/job.qrvx"));
}

TEST_F(SettingsOperations, LoadGivesTheFileByteForByte) {
  SetUpDocs();
  // The uneven spacing, the 1.50 and the trailing newlines would be lost if the text were parsed
  // and written out again, so equality means the file's own bytes are returned. An unknown member
  // and a version other than 1 do not stop the load.
  const std::string text =
      "{ \"kind\" : \"quarvel-settings\", \"version\": 7, \"unknown\": {\"<\": \"&\"},\n"
      "  \"ui\": {\"bleed\": 1.50}, \"sets\": [] }\n\n";
  // The upper-case extension is accepted when loading too.
  ASSERT_TRUE(WriteFileWhole(docs + "/a.QRVX", text).ok());
  shell.openAnswer = {docs + "/a.QRVX"};
  auto r = Load();
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r.value(), text);
  EXPECT_EQ(shell.lastDialog.title, "Ostrel Quarvel 설정 불러오기");
  EXPECT_TRUE(shell.lastDialog.defaultFilename.empty());
  EXPECT_TRUE(shell.lastDialog.defaultDirectory.empty());
  EXPECT_EQ(shell.lastDialogMultiple, false);
  ASSERT_EQ(shell.lastDialog.filters.size(), 1u);
  EXPECT_EQ(shell.lastDialog.filters[0].displayName, "Ostrel Quarvel 문서 (*.qrvx)");

  // Without a kind, or with an empty one, a document is ours too.
  for (const std::string& other : {std::string(R"({"ui":{}})"), std::string(R"({"kind":""})")}) {
    ASSERT_TRUE(WriteFileWhole(docs + "/b.qrvx", other).ok());
    shell.openAnswer = {docs + "/b.qrvx"};
    auto ok = Load();
    ASSERT_TRUE(ok.ok()) << other;
    EXPECT_EQ(ok.value(), other);
  }
}

TEST_F(SettingsOperations, LoadRefusals) {
  SetUpDocs();
  struct Case {
    const char* name;
    std::string file, content, message;
    // True when message is the whole text; false when it is only the beginning and a reason must
    // follow.
    bool exact;
  };
  // The first row has valid content, so its name alone gets it refused. The kind is compared with
  // its letter case, unlike the extension. A foreign kind is quoted back in the message, while
  // content that cannot be decoded gets the general message.
  const Case cases[] = {
      {"another extension", "a.json", R"({"kind":"quarvel-settings"})",
       ".qrvx 형식의 Ostrel Quarvel 문서만 불러올 수 있습니다", true},
      {"no extension", "a", "{}", ".qrvx 형식의 Ostrel Quarvel 문서만 불러올 수 있습니다", true},
      {"a foreign kind", "f.qrvx", R"({"kind":"other-app","version":1})",
       "Quarvel 설정 파일이 아닙니다 (kind=other-app)", true},
      {"kind in other letter case", "c.qrvx", R"({"kind":"Quarvel-Settings"})",
       "Quarvel 설정 파일이 아닙니다 (kind=Quarvel-Settings)", true},
      {"a byte-order mark", "bom.qrvx", "\xEF\xBB\xBF{\"kind\":\"quarvel-settings\"}",
       "설정 JSON을 해석할 수 없습니다: ", false},
      {"not JSON", "n.qrvx", "kind=quarvel-settings", "설정 JSON을 해석할 수 없습니다: ", false},
      {"version as text", "v.qrvx", R"({"version":"1"})", "설정 JSON을 해석할 수 없습니다: ", false},
      {"a list", "l.qrvx", "[]", "설정 JSON을 해석할 수 없습니다: ", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileWhole(docs + "/" + c.file, c.content).ok());
    shell.openAnswer = {docs + "/" + c.file};
    auto r = Load();
    ASSERT_FALSE(r.ok()) << c.name;
    if (c.exact) {
      EXPECT_EQ(r.error().message(), c.message) << c.name;
    } else {
      EXPECT_EQ(r.error().message().rfind(c.message, 0), 0u) << c.name << ": " << r.error().message();
      EXPECT_GT(r.error().message().size(), c.message.size()) << c.name << ": the reason follows";
    }
  }

  // Both this name and the folder's below have the right extension, so the failure comes from
  // reading and carries the read message.
  shell.openAnswer = {docs + "/missing.qrvx"};
  auto missing = Load();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message().rfind("설정 파일 읽기 실패: ", 0), 0u);

  ASSERT_TRUE(MakeDirAll(docs + "/dir.qrvx", 0755).ok());
  shell.openAnswer = {docs + "/dir.qrvx"};
  auto folder = Load();
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message().rfind("설정 파일 읽기 실패: ", 0), 0u);

  // An empty selection is a cancel: success with an empty string, as when saving.
  shell.openAnswer = {};
  auto cancelled = Load();
  ASSERT_TRUE(cancelled.ok());
  EXPECT_EQ(cancelled.value(), "");

  // Set last, because the flag stays on for the rest of the test.
  shell.failDialogs = true;
  auto failed = Load();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "대화 상자 오류");
}

TEST_F(SettingsOperations, SavedDocumentLoadsBackAndArgumentsAreChecked) {
  SetUpDocs();
  shell.saveAnswer = docs + "/round";
  auto saved = Save(R"({"ui":{"t":"<&>"},"sets":[{"rotate":[0,90,180]}]})");
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  // The path returned by the save is opened, not the one chosen: round became round.qrvx, and
  // without the extension the load would be refused.
  shell.openAnswer = {saved.value().get<std::string>()};
  auto loaded = Load();
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  Json doc = Json::parse(loaded.value().get<std::string>());
  // The saved text had neither kind nor version, so both values were added by the save.
  EXPECT_EQ(doc["kind"], "quarvel-settings");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["ui"], Json::parse(R"({"t":"<&>"})"));
  EXPECT_EQ(doc["sets"], Json::parse(R"([{"rotate":[0,90,180]}])"));

  // The argument checks in turn: one missing, one of the wrong type, and one too many for an
  // operation that takes none.
  EXPECT_FALSE(app.Call("SaveUISettingsJSON", Json::array()).ok());
  EXPECT_FALSE(app.Call("SaveUISettingsJSON", Json::array({1})).ok());
  EXPECT_FALSE(app.Call("LoadUISettingsJSON", Json::array({"x"})).ok());
}

// startup is not called here, so the app has been given no shell to show a dialog with. Both
// operations must then return an error.
TEST(SettingsOperationsWithoutWindow, AreErrors) {
  testing::ScratchDir dir;
  App app{AppOptions{dir.File("quarvel.cfg")}};
  EXPECT_FALSE(app.Call("SaveUISettingsJSON", Json::array({"{}"})).ok());
  EXPECT_FALSE(app.Call("LoadUISettingsJSON", Json::array()).ok());
}

}  // namespace
}  // namespace quarvel
