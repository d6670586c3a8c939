#include "app/served_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "render/page_pictures.h"
#include "support/pdf_fixtures.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

class ServedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("book.pdf");
    std::ofstream(path_, std::ios::binary) << "0123456789";
  }
  testing::ScratchDir dir_;
  std::string path_;
  ServedFiles served_;
};

TEST_F(ServedFilesTest, AllowsOnlyGrantedPathsByTheirExactText) {
  EXPECT_FALSE(served_.Allowed(path_));
  served_.Allow(path_);
  EXPECT_TRUE(served_.Allowed(path_));
  // The exact path text only: another spelling of the same file is refused.
  EXPECT_FALSE(served_.Allowed(dir_.path() + "//book.pdf"));
  EXPECT_FALSE(served_.Allowed(dir_.File("other.pdf")));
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

  ASSERT_TRUE(app.Call("GetPdfFileData", Json::array({pdf})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::array({notPdf})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::array({42})).ok());
  EXPECT_FALSE(app.Call("GetPageInfo", Json::object()).ok());
  EXPECT_FALSE(app.servedFiles().Allowed(pdf));
  EXPECT_FALSE(app.servedFiles().Allowed(notPdf));

  ASSERT_TRUE(app.Call("GetPageInfo", Json::array({pdf})).ok());
  EXPECT_TRUE(app.servedFiles().Allowed(pdf));
}

// Its pictures come next: the file is opened for them ahead.
TEST(ServedFilesGrant, GetPageInfoReadiesTheFileAndDrawsTheFirstThumbnailsAhead) {
  testing::TempDirOverride tmp;
  testing::ScratchDir dir;
  const std::string pdf = dir.File("book.pdf");
  testing::WriteFixturePdf(pdf, {testing::FixturePage{}, testing::FixturePage{}});
  App app(AppOptions{dir.File("quarvel.cfg")});
  auto* pictures = dynamic_cast<PagePictures*>(&app.pagePictures());
  ASSERT_NE(pictures, nullptr);
  ASSERT_TRUE(app.Call("GetPageInfo", Json::array({pdf})).ok());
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
  EXPECT_EQ(pictures->drawnCount(), 2u);
}

}  // namespace
}  // namespace quarvel
