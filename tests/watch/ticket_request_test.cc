// Tickets as cover requests: the table of settings documents shared with the
// window's own builder (tests/data/watch_ticket_requests.json, also read by
// the Vitest suite), and the messages of tickets that cannot be read.
#include "watch/ticket_request.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/files.h"
#include "support/build_paths.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Checks how a ticket file becomes a cover request. A settings document is turned into request
// JSON by CoverRequestFromDocument, using the configuration and the front page's texts, while a
// .cover.json ticket already is such a request; ReadTicketRequest chooses by the ticket's name and
// decodes the result into CoverParams. The table loaded here holds documents with the requests
// expected of them. If it is missing or broken, the parse throws and the test fails.
Json LoadTable() {
  std::ifstream in(testing::SourceDir() / "tests/data/watch_ticket_requests.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

TEST(WatchTicketRequest, DocumentsGiveTheRequestsTheWindowBuilds) {
  const Json table = LoadTable();
  // Without this, a table with no cases would pass the loop unnoticed.
  ASSERT_GE(table["cases"].size(), 3u);
  for (const Json& c : table["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // The configuration as the backend holds it, with the case's members.
    Json held = EncodeJson(AppConfig{});
    // Merging over the encoded defaults lets a case list just the members it changes; a null would
    // remove one.
    held.merge_patch(c["config"]);
    AppConfig config;
    ASSERT_TRUE(DecodeJson(held, config).ok());
    // Front texts as reading the pages would give them.
    const Json texts = c.value("frontTexts", Json::object());
    const FrontTextSource frontText = [&](const std::string& path, int pageNo) -> std::optional<FrontText> {
      // The table's keys join path and page number, such as "/a/book.pdf#1". A page without an
      // entry counts as one that gave no front text.
      const std::string key = path + "#" + std::to_string(pageNo);
      if (!texts.contains(key)) return std::nullopt;
      const Json& t = texts[key];
      return FrontText{t["title"], t["subtitle"], t["date"], t["organization"]};
    };
    const Json request = CoverRequestFromDocument(c["document"], c["folder"], config, frontText);
    // Compares the whole JSON, so a surplus member fails as much as a missing one.
    EXPECT_EQ(request, c["request"]) << request.dump(1);
    // And the cover call reads it.
    CoverParams params;
    // Equal JSON could still hold a member of a type the cover call refuses, so it is decoded as
    // well.
    EXPECT_TRUE(DecodeJson(request, params).ok());
  }
}

TEST(WatchTicketRequest, DocumentsOfOtherFormsAreRefusedNotMadePlain) {
  // A document that names no form counts as plain. A spread set is refused on its own account,
  // even when no form is named.
  const struct {
    const char* name;
    Json doc;
    bool supported;
  } cases[] = {
      {"plain", Json{{"ui", {{"coverForm", "plain"}}}, {"sets", Json::array()}}, true},
      {"no form member", Json{{"ui", Json::object()}}, true},
      {"flaps", Json{{"ui", {{"coverForm", "flaps"}}}}, false},
      {"case", Json{{"ui", {{"coverForm", "case"}}}}, false},
      {"a spread set", Json{{"ui", Json::object()}, {"sets", {{{"spread", true}}}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Status st = DocumentTicketSupported(c.doc);
    EXPECT_EQ(st.ok(), c.supported);
    // The refusal has to point to the kind of ticket that can be used instead.
    if (!st.ok()) EXPECT_NE(st.error().message().find("*.cover.json"), std::string::npos);
  }
}

TEST(WatchTicketRequest, TicketKindsByName) {
  // The ending is matched without regard to case. Names that start with a dot are no tickets, and
  // neither is a copy still carrying a .part ending; a plain .json is not enough either.
  const struct {
    const char* name;
    TicketKind kind;
  } cases[] = {
      {"job.qrvx", TicketKind::kSettingsDocument}, {"JOB.QRVX", TicketKind::kSettingsDocument},
      {"a.cover.json", TicketKind::kCoverRequest}, {".cover.json", TicketKind::kNone},
      {".hidden.qrvx", TicketKind::kNone},         {"book.pdf", TicketKind::kNone},
      {"a.json", TicketKind::kNone},               {"a.cover.json.part", TicketKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(TicketKindOf(c.name), c.kind) << c.name;
}

TEST(WatchTicketRequest, BrokenTicketsFailWithTheWindowsMessages) {
  testing::ScratchDir dir;
  // The first and third texts are not valid JSON, and each kind of ticket has its own message for
  // that. The second parses but is of another program's kind. The last two are valid JSON with a
  // member of the wrong type, and are reported as a wrong first argument of the cover call.
  const struct {
    const char* name;
    const char* text;
    const char* message;  // the start of the error
  } cases[] = {
      {"a.qrvx", "{not json", "설정 JSON을 해석할 수 없습니다: "},
      {"b.qrvx", R"({"kind":"other-program","sets":[]})", "Quarvel 설정 파일이 아닙니다 (kind=other-program)"},
      {"c.cover.json", "[1, 2", "표지 요청이 올바른 JSON이 아닙니다"},
      {"d.cover.json", R"({"coverPages": "three", "bleed": 3})", "MakeCoverQuiet: 1번째 인수가 잘못되었습니다: "},
      {"e.cover.json", R"({"bleed": "wide"})", "MakeCoverQuiet: 1번째 인수가 잘못되었습니다: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileWhole(dir.File(c.name), c.text).ok());
    auto read = ReadTicketRequest(dir.File(c.name), c.name, dir.path(), AppConfig{});
    ASSERT_FALSE(read.ok());
    // rfind from position 0 tests for a prefix; what follows it, such as the parser's own detail,
    // is left open.
    EXPECT_EQ(read.error().message().rfind(c.message, 0), 0u) << read.error().message();
  }
}

TEST(WatchTicketRequest, RequestTicketPathsAreTakenFromTheTicketsFolder) {
  testing::ScratchDir dir;
  const std::string text = R"({"coverPages": [
      {"pageNo": 1, "filePath": "art/book.pdf"}, {"filePath": "None", "pageLabel": "blank"},
      {"pageNo": 3, "filePath": "/abs/back.pdf"}], "thickness": 10, "bleed": 3})";
  // Held under a claim's name elsewhere: the folder given counts, not the file's.
  ASSERT_TRUE(WriteFileWhole(dir.File("host@1@job.cover.json"), text).ok());
  // The ticket's name is passed apart from the path, because the file on disk carries the claim's
  // prefix.
  auto read = ReadTicketRequest(dir.File("host@1@job.cover.json"), "job.cover.json", "/drop", AppConfig{});
  ASSERT_TRUE(read.ok()) << read.error().message();
  ASSERT_EQ(read->CoverPages.size(), 3u);
  // The relative path is joined to the folder passed in, /drop, though the file lies in the
  // scratch directory. Absolute paths and the word None, which marks a page without a file, stay
  // untouched.
  EXPECT_EQ(read->CoverPages[0].FilePath, "/drop/art/book.pdf");
  EXPECT_EQ(read->CoverPages[1].FilePath, "None");
  EXPECT_EQ(read->CoverPages[2].FilePath, "/abs/back.pdf");
  // Lists the files in page order and leaves out the page without one.
  EXPECT_EQ(RequestSourceFiles(*read), (std::vector<std::string>{"/drop/art/book.pdf", "/abs/back.pdf"}));
}

}  // namespace
}  // namespace quarvel
