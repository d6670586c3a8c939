// Files handed to the window from outside, as the page receives them.
#include "hosts/opened_files.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

TEST(OpenedFiles, DescribesPdfsAndSettingsDocumentsIgnoresOthers) {
  testing::ScratchDir dir;
  // Keys the envelope does not know stay: the page gets the bytes as stored.
  const std::string ours = "{\n  \"kind\": \"quarvel-settings\",\n  \"extra\": [1, 2],\n  \"ui\": {\"bleed\": 4}\n}";
  ASSERT_TRUE(WriteFileWhole(dir.File("job.qrvx"), ours).ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("UPPER.QRVX"), "{}").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("other.qrvx"), "{\"kind\": \"someone-else\"}").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("broken.qrvx"), "{ nope").ok());
  // The folders carry accepted extensions to show that a matching name is not enough. A PDF folder
  // is reported like a missing file, a settings folder as a failed read.
  ASSERT_TRUE(MakeDirAll(dir.File("folder.qrvx"), 0700).ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("a.pdf"), "%PDF-1.4").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("B.PDF"), "%PDF-1.4").ok());
  ASSERT_TRUE(MakeDirAll(dir.File("folder.pdf"), 0700).ok());

  // A null want means the path is ignored. Only the last extension counts, in either case, so
  // job.qrvx.bak and a bare "pdf" are ignored while B.PDF and UPPER.QRVX are taken.
  const struct {
    std::string path;
    Json want;
  } cases[] = {
      {dir.File("a.pdf"), {{"path", dir.File("a.pdf")}, {"kind", "pdf"}}},
      {dir.File("B.PDF"), {{"path", dir.File("B.PDF")}, {"kind", "pdf"}}},
      // Not there: told to the user instead of listed.
      {"/d/missing.pdf",
       {{"path", "/d/missing.pdf"}, {"kind", "pdf"}, {"error", "파일을 찾을 수 없습니다: /d/missing.pdf"}}},
      {dir.File("folder.pdf"),
       {{"path", dir.File("folder.pdf")}, {"kind", "pdf"}, {"error", "파일을 찾을 수 없습니다: " + dir.File("folder.pdf")}}},
      {dir.File("job.qrvx"), {{"path", dir.File("job.qrvx")}, {"kind", "settings"}, {"text", ours}}},
      {dir.File("UPPER.QRVX"), {{"path", dir.File("UPPER.QRVX")}, {"kind", "settings"}, {"text", "{}"}}},
      {"/d/notes.txt", nullptr},
      {"/d/pdf", nullptr},
      {"/d/job.qrvx.bak", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeOpenedFile(c.path), c.want) << c.path;

  // Documents that cannot be loaded carry the load's message.
  const struct {
    // Only the start is compared, because some messages go on with details of the particular
    // failure.
    std::string path;
    std::string messageStart;
  } failing[] = {
      {dir.File("other.qrvx"), "Quarvel 설정 파일이 아닙니다 (kind=someone-else)"},
      {dir.File("broken.qrvx"), "설정 JSON을 해석할 수 없습니다: "},
      {dir.File("missing.qrvx"), "설정 파일 읽기 실패: "},
      {dir.File("folder.qrvx"), "설정 파일 읽기 실패: "},  // a folder of that name
  };
  for (const auto& c : failing) {
    Json got = DescribeOpenedFile(c.path);
    ASSERT_TRUE(got.is_object()) << c.path;
    EXPECT_EQ(got["kind"], "settings");
    EXPECT_FALSE(got.contains("text")) << c.path;
    // rfind with position 0 matches only at the very start, so 0 means the message has this
    // prefix. A missing error field reads as an empty string and fails the check.
    EXPECT_EQ(got.value("error", "").rfind(c.messageStart, 0), 0u) << got.dump();
  }
}

TEST(OpenedFiles, TakeGivesEachFileOnceInOrder) {
  OpenedFiles opened;
  EXPECT_TRUE(opened.Empty());
  EXPECT_EQ(opened.Take(), Json::array());
  // Three paths go in and two come out: the text file is dropped, and the PDFs keep the order in
  // which they were added, across both calls and unsorted.
  opened.Add({"/d/b.pdf", "/d/readme.txt"});
  opened.Add({"/d/a.pdf"});
  EXPECT_FALSE(opened.Empty());
  Json first = opened.Take();
  ASSERT_EQ(first.size(), 2u) << first.dump();
  EXPECT_EQ(first[0]["path"], "/d/b.pdf");
  EXPECT_EQ(first[1]["path"], "/d/a.pdf");
  EXPECT_TRUE(opened.Empty());
  EXPECT_EQ(opened.Take(), Json::array()) << "taken files are forgotten";
}

}  // namespace
}  // namespace quarvel
