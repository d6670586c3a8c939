/*
 * Checks the gate through which file contents reach the page: a path answers 403 until it is
 * granted, and afterwards gives its size or one range of bytes. The fixture tests grant paths
 * themselves with Allow and read a ten-byte file. The ServedFilesGrant tests go through App
 * instead, where a successful GetPageInfo makes the grant and also has the first thumbnails drawn
 * ahead. The grant has to come before Size or Bytes, and it holds for that exact path text.
 */
#include "app/served_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

class ServedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("book.pdf");
    // Each digit equals its own offset, so an expected body shows which bytes were taken. The
    // temporary stream closes at the end of the statement, so the contents are on disk before a
    // test reads them.
    std::ofstream(path_, std::ios::binary) << "0123456789";
  }
  testing::ScratchDir dir_;
  std::string path_;
  ServedFiles served_;
};

TEST_F(ServedFilesTest, ServesOnlyAllowedPathsByTheirExactText) {
  EXPECT_EQ(served_.Size(path_).status, 403);
  EXPECT_EQ(served_.Bytes(path_, "0", "4").status, 403);
  served_.Allow(path_);
  ServedFiles::Reply size = served_.Size(path_);
  EXPECT_EQ(size.status, 200);
  EXPECT_EQ(Json::parse(size.body)["size"], 10);
  // The exact path text only: another spelling of the same file is refused.
  EXPECT_EQ(served_.Size(dir_.path() + "//book.pdf").status, 403);
  // This file does not exist, yet the answer is 403 and not 404: the grant is checked before the
  // file is looked at.
  EXPECT_EQ(served_.Size(dir_.File("other.pdf")).status, 403);
}

// The page-information operation grants the files it has read, and nothing
// else grants anything: other operations, failed reads, odd arguments.
TEST(ServedFilesGrant, OnlyASuccessfulGetPageInfoAllowsItsFile) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  const std::string pdf = dir.File("book.pdf");
  const std::string notPdf = dir.File("notes.pdf");
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}});
  std::ofstream(notPdf) << "not a pdf";
  App app(AppOptions{dir.File("quarvel.cfg")});

  // This call succeeds on the same PDF and must still leave it without a grant.
  ASSERT_TRUE(app.Call("GetPdfFileData", Json::array({pdf})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::array({notPdf})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::array({42})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::object()).ok());
  // Checked before the successful GetPageInfo below, which grants this very path.
  EXPECT_FALSE(app.servedFiles().Allowed(pdf));
  EXPECT_FALSE(app.servedFiles().Allowed(notPdf));

  ASSERT_TRUE(app.Call("GetPageInfo", Json::array({pdf})).ok());
  EXPECT_TRUE(app.servedFiles().Allowed(pdf));
  EXPECT_EQ(app.servedFiles().Size(pdf).status, 200);
}

// Its pictures come next: the file is opened for them ahead.
TEST(ServedFilesGrant, GetPageInfoReadiesTheFileAndDrawsTheFirstThumbnailsAhead) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  const std::string pdf = dir.File("book.pdf");
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}, testing::FixturePage{}});
  App app(AppOptions{dir.File("quarvel.cfg")});
  // The counters used below belong to PagePictures, so the reference App gives has to be cast down
  // to it.
  auto* pictures = dynamic_cast<PagePictures*>(&app.pagePictures());
  ASSERT_NE(pictures, nullptr);
  ASSERT_TRUE(app.Call("GetPageInfo", Json::array({pdf})).ok());
  // The drawing goes on by itself after the call returns. The 20 seconds are an upper bound; the
  // loop ends as soon as both pages are drawn.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pictures->drawnAheadCount() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(pictures->drawnAheadCount(), 2u);
  // The page list's thumbnails (120 px wide JPEG) are the pictures drawn ahead.
  for (int page : {1, 2}) {
    PictureRequest thumbnail{pdf, PageDrawing{.pageNo = page, .width = 120}};
    ASSERT_TRUE(pictures->Draw(thumbnail).ok());
  }
  // Still two after two more Draw calls, so both were answered with the pictures already made.
  EXPECT_EQ(pictures->drawnCount(), 2u);
}

TEST_F(ServedFilesTest, GivesTheAskedBytesClippedToTheFile) {
  served_.Allow(path_);
  struct Case {
    const char* start;
    const char* end;
    int status;
    std::string body;
  };
  // The end is exclusive: 0 to 4 gives four bytes, and 5 to 5 is a valid empty range while 5 to 4
  // is refused. The length is judged as asked, before clipping: 8 to 64 is cut to the last two
  // bytes, but 0 to 99999999999 is a 400 although the file has ten.
  for (const Case& c : std::vector<Case>{
           {"0", "4", 200, "0123"},
           {"6", "10", 200, "6789"},
           {"8", "64", 200, "89"},  // end past the file
           {"12", "20", 200, ""},   // start past the file
           {"5", "5", 200, ""},
           {"5", "4", 400, ""},
           {"-1", "4", 400, ""},
           {"0x1", "4", 400, ""},
           {"", "4", 400, ""},
           {"0", "99999999999", 400, ""},  // more than one range may carry
       }) {
    ServedFiles::Reply r = served_.Bytes(path_, c.start, c.end);
    EXPECT_EQ(r.status, c.status) << c.start << ".." << c.end;
    if (c.status == 200) {
      EXPECT_EQ(r.body, c.body) << c.start << ".." << c.end;
      EXPECT_EQ(r.contentType, "application/octet-stream");
    }
  }
}

TEST_F(ServedFilesTest, AFileThatIsGoneOrAFolderIsNotFound) {
  // Allow accepts a folder or a missing file; the 404 comes when the path is read.
  served_.Allow(dir_.path());
  EXPECT_EQ(served_.Size(dir_.path()).status, 404);
  served_.Allow(dir_.File("gone.pdf"));
  EXPECT_EQ(served_.Bytes(dir_.File("gone.pdf"), "0", "1").status, 404);
}

}  // namespace
}  // namespace quarvel
