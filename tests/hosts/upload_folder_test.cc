// Files dropped on the browser host's page, kept in a private folder per run.
#include "hosts/upload_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files.h"
#include "core/json_fields.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// A body given in pieces; `breakOff` ends it early as a lost connection would.
UploadFolder::BodyReader body(std::vector<std::string> pieces, bool breakOff = false) {
  // The pieces are captured by value, so a reader can sit in a table and be called later. It
  // returns false both when the sink refuses a piece and when the body breaks off, and in the
  // first case it stops sending at once.
  return [pieces, breakOff](const UploadFolder::ChunkSink& sink) {
    for (const std::string& p : pieces) {
      if (!sink(p.data(), p.size())) return false;
    }
    return !breakOff;
  };
}

TEST(UploadFolder, NamesAreReducedToTheirLastElement) {
  const struct {
    const char* given;
    const char* kept;
  } cases[] = {
      {"책 표지.pdf", "책 표지.pdf"}, {"../../etc/passwd", "passwd"}, {"/abs/x.PDF", "x.PDF"},
      {"C:\\Users\\a\\b.pdf", "b.pdf"}, {"a/..", ""}, {"..", ""}, {".", ""}, {"", ""}, {"dir/", ""},
  };
  // Slashes and backslashes both separate elements, so a Windows path is cut down as well. An
  // empty result means the name is refused.
  for (const auto& c : cases) EXPECT_EQ(UploadFileName(c.given), c.kept) << c.given;
  EXPECT_EQ(UploadFileName(std::string(256, 'a')), "");
  // The explicit length keeps the zero byte inside the string; built from the literal alone it
  // would end after "a".
  EXPECT_EQ(UploadFileName(std::string("a\0b", 3)), "");
  // Names the page shows and settings keep: bytes that are not UTF-8 anywhere
  // in the given name are refused, not passed on.
  for (const char* bad : {"\xff.pdf", "a\xED\xA0\x80.pdf", "\xC0\xAF.pdf", "\xE1\x80.pdf", "\xfe/ok.pdf"}) {
    // In the last name the bad byte stands before the slash, so checking only the kept "ok.pdf"
    // would miss it.
    EXPECT_EQ(UploadFileName(bad), "") << bad;
  }
}

TEST(UploadFolder, KeepsEachFileInThePrivateFolderUntilClosed) {
  testing::TempDirOverride tmp;
  std::string dir;
  std::vector<std::string> paths;
  {
    // The inner block ends the folder's life before the checks that its files and the folder
    // itself are gone.
    UploadFolder folder(1000);
    ASSERT_TRUE(folder.Open().ok());
    dir = folder.path();
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dir.rfind(tmp.path() + "/", 0), 0u);

    for (const char* name : {"표지.pdf", "../표지.pdf"}) {
      // Both names reduce to the same one, so the second upload would overwrite the first if they
      // shared a folder. The body comes in two pieces to show that they are joined in order.
      UploadFolder::Answer a = folder.Receive(name, body({"%PDF-", "1.7 rest"}));
      ASSERT_EQ(a.status, 200) << a.body;
      std::string path = Json::parse(a.body)["path"];
      EXPECT_EQ(path.rfind(dir + "/", 0), 0u) << path;
      EXPECT_EQ(path.substr(path.rfind('/') + 1), "표지.pdf");
      EXPECT_EQ(ReadFile(path).value(), "%PDF-1.7 rest");
      paths.push_back(path);
    }
    EXPECT_NE(paths[0], paths[1]) << "two files of one name both stay";
  }
  for (const auto& p : paths) EXPECT_FALSE(FileExists(p));
  EXPECT_FALSE(FileExists(dir)) << "the folder goes when the host closes";
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST(UploadFolder, RefusedUploadsLeaveNothing) {
  testing::TempDirOverride tmp;
  UploadFolder folder(10);
  ASSERT_TRUE(folder.Open().ok());
  // The limit is 10 bytes and includes the tenth: 6 + 5 = 11 gives 413, while exactly 10 is
  // accepted. The cut body is within the limit and fails only because it ends early.
  const struct {
    const char* name;
    UploadFolder::BodyReader read;
    int status;
  } cases[] = {
      {"big.pdf", body({"123456", "78901"}), 413},
      {"cut.pdf", body({"12345"}, /*breakOff=*/true), 400},
      {"..", body({"1"}), 400},
      {"exact.pdf", body({"1234567890"}), 200},
  };
  for (const auto& c : cases) {
    UploadFolder::Answer a = folder.Receive(c.name, c.read);
    EXPECT_EQ(a.status, c.status) << c.name << " " << a.body;
    if (c.status != 200) {
      EXPECT_TRUE(Json::parse(a.body).contains("error"));
    }
  }
  // Only the accepted file is on disk.
  std::vector<std::string> files;
  // Uploads lie in numbered subfolders. Four calls were made, so 1 to 4 are searched for every
  // name, whichever number the accepted file received.
  for (int i = 1; i <= 4; ++i) {
    for (const char* name : {"big.pdf", "cut.pdf", "exact.pdf"}) {
      std::string p = folder.path() + "/" + std::to_string(i) + "/" + name;
      if (FileExists(p)) files.push_back(p);
    }
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("exact.pdf"), std::string::npos);
}

TEST(UploadFolder, NothingIsReceivedBeforeOpen) {
  UploadFolder folder(10);
  // The body is well within the limit, so the 503 comes from the folder not being open.
  EXPECT_EQ(folder.Receive("a.pdf", body({"1"})).status, 503);
}

}  // namespace
}  // namespace quarvel
