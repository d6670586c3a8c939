// The envelope of settings documents: what is accepted, what is filled, and
// the file form, compared byte for byte.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "services/json_text.h"
#include "services/settings_document.h"
#include "support/scoped_env.h"

namespace quarvel {
namespace {

// The local time zone for one test; the C library reads TZ again.
class ZoneForTest {
 public:
  // env_ is initialised before the body runs, so this tzset() already sees the new TZ.
  explicit ZoneForTest(const char* tz) : env_("TZ", tz) { tzset(); }
  ~ZoneForTest() { tzset(); }

 private:
  testing::ScopedEnv env_;
};

// Takes a text through the whole path: parse, fill defaults, format. EXPECT with early returns is
// used because gtest's ASSERT macros need a function returning void. With the default now of 0, a
// missing savedAt becomes the epoch.
std::string Formatted(std::string_view input, std::time_t now = 0) {
  auto doc = ParseUISettingsDocument(input);
  EXPECT_TRUE(doc.ok()) << input << ": " << (doc.ok() ? "" : doc.error().message());
  if (!doc.ok()) return "";
  FillSettingsDefaults(doc.value(), now);
  auto form = FormatUISettingsDocument(doc.value());
  EXPECT_TRUE(form.ok()) << input;
  return form.ok() ? form.value() : "";
}

TEST(SettingsDocumentForm, WrittenByteForByte) {
  // A filled savedAt is local time, so the zone is pinned; otherwise the expected
  // 1970-01-01T00:00:00Z would vary with the machine.
  ZoneForTest zone("UTC0");
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"members in order, nesting, empty containers, other members dropped",
       R"({"sets":[{"front":null,"rotate":[0,90,270],"x":{}},[]],"extra":{"a":1},)"
       R"("ui":{"thickness":10,"label":"표지","list":[],"obj":{}},"savedAt":"2026-01-02T03:04:05.678Z",)"
       R"("version":1,"kind":"quarvel-settings"})",
       "{\n"
       "  \"kind\": \"quarvel-settings\",\n"
       "  \"version\": 1,\n"
       "  \"savedAt\": \"2026-01-02T03:04:05.678Z\",\n"
       "  \"ui\": {\n"
       "    \"thickness\": 10,\n"
       "    \"label\": \"표지\",\n"
       "    \"list\": [],\n"
       "    \"obj\": {}\n"
       "  },\n"
       "  \"sets\": [\n"
       "    {\n"
       "      \"front\": null,\n"
       "      \"rotate\": [\n"
       "        0,\n"
       "        90,\n"
       "        270\n"
       "      ],\n"
       "      \"x\": {}\n"
       "    },\n"
       "    []\n"
       "  ]\n"
       "}"},
      {"HTML characters and line separators escaped, other escapes and numbers as written",
       "{\"kind\":\"a<b>&c\",\"version\":2,\"savedAt\":\"s\",\"ui\":{\"t\":\"<x> & y\xE2\x80\xA8z\xE2\x80\xA9\","
       "\"e\":\"\\u00e9\\/\\\"\\\\\",\"n\":[1.50,1e3,-0,12345678901234567890]},"
       "\"sets\":\"  spaced : text , kept \"}",
       "{\n"
       "  \"kind\": \"a\\u003cb\\u003e\\u0026c\",\n"
       "  \"version\": 2,\n"
       "  \"savedAt\": \"s\",\n"
       "  \"ui\": {\n"
       "    \"t\": \"\\u003cx\\u003e \\u0026 y\\u2028z\\u2029\",\n"
       "    \"e\": \"\\u00e9\\/\\\"\\\\\",\n"
       "    \"n\": [\n"
       "      1.50,\n"
       "      1e3,\n"
       "      -0,\n"
       "      12345678901234567890\n"
       "    ]\n"
       "  },\n"
       "  \"sets\": \"  spaced : text , kept \"\n"
       "}"},
      {"missing envelope members filled, missing ui and sets written as null",
       "  {\n\t}  ",
       "{\n"
       "  \"kind\": \"quarvel-settings\",\n"
       "  \"version\": 1,\n"
       "  \"savedAt\": \"1970-01-01T00:00:00Z\",\n"
       "  \"ui\": null,\n"
       "  \"sets\": null\n"
       "}"},
      {"nulls count as missing; a version of 3 or -2 stays",
       R"({"kind":null,"version":3,"savedAt":null,"ui":null,"sets":[ ]})",
       "{\n"
       "  \"kind\": \"quarvel-settings\",\n"
       "  \"version\": 3,\n"
       "  \"savedAt\": \"1970-01-01T00:00:00Z\",\n"
       "  \"ui\": null,\n"
       "  \"sets\": []\n"
       "}"},
      {"a repeated member: the last one counts",
       R"({"version":-2,"kind":"x","kind":"quarvel-settings","ui":1,"ui":true,"sets":false})",
       "{\n"
       "  \"kind\": \"quarvel-settings\",\n"
       "  \"version\": -2,\n"
       "  \"savedAt\": \"1970-01-01T00:00:00Z\",\n"
       "  \"ui\": true,\n"
       "  \"sets\": false\n"
       "}"},
      {"control characters of decoded texts escaped again",
       "{\"kind\":\"k\\u0001\\t\\n\",\"savedAt\":\"\\u003c\",\"ui\":{\"\\u003c\":\"a\\u2028\"}}",
       "{\n"
       "  \"kind\": \"k\\u0001\\t\\n\",\n"
       "  \"version\": 1,\n"
       "  \"savedAt\": \"\\u003c\",\n"
       "  \"ui\": {\n"
       "    \"\\u003c\": \"a\\u2028\"\n"
       "  },\n"
       "  \"sets\": null\n"
       "}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatted(c.input), c.expected) << c.name;
  }
}

// The bound on the file form holds at its exact size, whichever member
// crosses it, and a refusal says so.
TEST(SettingsDocumentForm, LargerThanTheLimitIsRefusedWhileWriting) {
  // Small as input but large once formatted: in ui, the nine numbers sit eight lists deep, so each
  // goes on its own line behind 18 spaces. That indentation has to count against the limit too.
  const std::string deepAndWide = "[[[[[[[[1,2,3,4,5,6,7,8,9]]]]]]]]";
  const struct {
    const char* name;
    std::string ui, sets;
  } cases[] = {
      {"both absent", "", ""},
      {"a wide ui", deepAndWide, "[]"},
      {"wide sets", "{}", "[" + deepAndWide + "," + deepAndWide + "]"},
      {"a long text", "\"" + std::string(3000, 'x') + "\"", "null"},
  };
  // The document is filled in by hand, past the parser and the defaults, so only ui and sets make
  // the sizes differ between cases.
  for (const auto& c : cases) {
    UISettingsDocument doc;
    doc.Kind = "quarvel-settings";
    doc.Version = 1;
    doc.SavedAt = "t";
    doc.UI = c.ui;
    doc.Sets = c.sets;
    // Formatted without an explicit limit first, to learn the true size in bytes that the limits
    // below are set around.
    auto whole = FormatUISettingsDocument(doc);
    ASSERT_TRUE(whole.ok()) << c.name;
    const uint64_t size = whole.value().size();
    auto exact = FormatUISettingsDocument(doc, size);
    ASSERT_TRUE(exact.ok()) << c.name << ": exactly the limit";
    EXPECT_EQ(exact.value(), whole.value()) << c.name;
    // One byte short, half the size and nothing at all, so the limit is crossed at the very end,
    // midway and at the start. uint64_t{0} is spelled out because the braced list needs a single
    // element type; a plain 0 would be an int and would not compile.
    for (uint64_t limit : {size - 1, size / 2, uint64_t{0}}) {
      auto over = FormatUISettingsDocument(doc, limit);
      ASSERT_FALSE(over.ok()) << c.name << " at " << limit;
      EXPECT_TRUE(over.error().Is(ErrorKind::kTooLarge)) << c.name;
      EXPECT_NE(over.error().message().find("문서가 너무 큽니다"), std::string::npos) << over.error().message();
    }
  }
}

TEST(SettingsDocumentForm, MissingSavedAtIsTheLocalTimeWithItsOffset) {
  const std::time_t noonUtc = 1781870400;  // 2026-06-19T12:00:00Z
  {
    // POSIX TZ offsets count westward, so KST-9 is nine hours ahead of UTC: 12:00 becomes 21:00,
    // written with +09:00.
    ZoneForTest zone("KST-9");
    auto doc = ParseUISettingsDocument("{}");
    ASSERT_TRUE(doc.ok());
    FillSettingsDefaults(doc.value(), noonUtc);
    EXPECT_EQ(doc->SavedAt, "2026-06-19T21:00:00+09:00");
  }
  {
    ZoneForTest zone("UTC0");
    // An empty savedAt is filled just like an absent one, and a zero offset is written as Z, not
    // +00:00.
    auto doc = ParseUISettingsDocument(R"({"savedAt":""})");
    ASSERT_TRUE(doc.ok());
    FillSettingsDefaults(doc.value(), noonUtc);
    EXPECT_EQ(doc->SavedAt, "2026-06-19T12:00:00Z");
  }
  // No zone is pinned here because a given savedAt is not converted. Version 0 is also what an
  // absent version reads as, so both get the same default of 1.
  auto given = ParseUISettingsDocument(R"({"savedAt":"2026-01-01T00:00:00.000Z","version":0})");
  ASSERT_TRUE(given.ok());
  FillSettingsDefaults(given.value(), noonUtc);
  EXPECT_EQ(given->SavedAt, "2026-01-01T00:00:00.000Z") << "a given moment stays";
  EXPECT_EQ(given->Version, 1) << "version 0 becomes 1";
}

TEST(SettingsDocumentEnvelope, RefusedTexts) {
  struct Case {
    const char* name;
    std::string text;
  };
  // version is judged by how it is written: 1.0 and 1e2 are whole numbers in value but still
  // refused, and 18446744073709551615 fits an unsigned 64-bit integer but not a signed one. A
  // repeated member is type-checked at its earlier occurrence too, although the last value is the
  // one kept. In the UTF-8 case, C3 opens a two-byte sequence that 28 cannot continue.
  const Case cases[] = {
      {"a list", "[]"},
      {"a text", "\"quarvel-settings\""},
      {"a number", "1"},
      {"null", "null"},
      {"version as text", R"({"version":"1"})"},
      {"version with a fraction", R"({"version":1.0})"},
      {"version with an exponent", R"({"version":1e2})"},
      {"version beyond 64 bits", R"({"version":18446744073709551615})"},
      {"version as a list", R"({"version":[1]})"},
      {"kind as a number", R"({"kind":5})"},
      {"savedAt as an object", R"({"savedAt":{}})"},
      {"a wrong type hidden by a later repeat", R"({"kind":1,"kind":"quarvel-settings"})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"kind\":\"quarvel-settings\"}"},
      {"text after the object", R"({"ui":{}} x)"},
      {"two objects", R"({}{})"},
      {"unterminated", R"({"ui":{"a":1})"},
      {"trailing comma", R"({"ui":{"a":1,}})"},
      {"single quotes", "{'kind':'quarvel-settings'}"},
      {"comment", "{/* c */}"},
      {"invalid UTF-8 in a text", "{\"ui\":\"\xC3\x28\"}"},
      {"raw control character in a text", "{\"ui\":\"a\x01\"}"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    auto doc = ParseUISettingsDocument(c.text);
    ASSERT_FALSE(doc.ok()) << c.name;
    // A refusal has to carry some reason; its wording is not fixed here.
    EXPECT_FALSE(doc.error().message().empty()) << c.name;
  }
}

TEST(SettingsDocumentEnvelope, ReadMembers) {
  // The kind nested inside other must not be taken for the document's own. 9007199254740993 is
  // 2^53 + 1, which a double cannot hold and would round to 9007199254740992, so the version check
  // fails if the number passes through floating point.
  auto doc = ParseUISettingsDocument(
      R"({"other":[{"kind":"no"}],"ki\u006ed":"quarvel-settings","version":9007199254740993,)"
      R"("savedAt":"t","ui":{"a" : [1, 2]},"sets":[]})");
  ASSERT_TRUE(doc.ok()) << doc.error().message();
  EXPECT_EQ(doc->Kind, "quarvel-settings") << "escaped member names are read";
  EXPECT_EQ(doc->Version, 9007199254740993) << "whole 64-bit integers";
  EXPECT_EQ(doc->SavedAt, "t");
  EXPECT_EQ(doc->UI, R"({"a" : [1, 2]})") << "kept as written";
  EXPECT_EQ(doc->Sets, "[]");

  // Absent members read as empty text and 0. FillSettingsDefaults then replaces these for kind,
  // version and savedAt, while an empty ui or sets stays empty until it is written as null.
  auto bare = ParseUISettingsDocument("{}");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->Kind, "");
  EXPECT_EQ(bare->Version, 0);
  EXPECT_EQ(bare->UI, "") << "absent";
}

TEST(SettingsDocumentEnvelope, ByteOrderMarkIsNamedInTheReason) {
  // The text after the mark is a valid object, so the mark alone causes the refusal. It is hard to
  // see in an editor, which is why the message must name it.
  Status s = CheckJsonText("\xEF\xBB\xBF{}");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().message().find("byte-order mark"), std::string::npos) << s.error().message();
  Status bad = CheckJsonText("{\"a\":}");
  ASSERT_FALSE(bad.ok());
  // rfind with position 0 can match only at the start, so this asserts that the message begins
  // with "parse error".
  EXPECT_EQ(bad.error().message().rfind("parse error", 0), 0u) << bad.error().message();
}

TEST(SettingsDocumentExtension, LowerCasedLastExtensionOfTheName) {
  struct Case {
    const char* path;
    bool settings;
  };
  const Case cases[] = {
      {"/home/u/작업.qrvx", true},   {"/home/u/JOB.QRVX", true},  {"C:\\docs\\a.QrVx", true},
      {"/home/u/a.json", false},     {"/home/u/a.qrvx.json", false}, {"/home/u/a", false},
      {"/home/u.qrvx/a", false},     {"C:\\x.qrvx\\a", false},     {".qrvx", true},
      {"/home/u/a.qrvx ", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasSettingsExtension(c.path), c.settings) << c.path;
}

}  // namespace
}  // namespace quarvel
