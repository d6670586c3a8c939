#include "app/served_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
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
    // Each digit equals its own offset, so an expected body shows which bytes were taken. The
    // temporary stream closes at the end of the statement, so the contents are on disk before a
    // test reads them.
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

// A grant is of the file the path named then: what later happens to the
// path decides whether that file is still served, and from where.
TEST_F(ServedFilesTest, AGrantIsOfTheFileNotOfTheName) {
  const std::string other = dir_.File("secret.pdf");
  std::ofstream(other, std::ios::binary) << "%PDF-1.4 someone else's";
  const std::string link = dir_.File("link.pdf");
  const struct {
    const char* what;
    std::string granted;                    // the path as the interface names it
    std::function<void(const std::string&)> change;  // what happens to it after the grant
    std::string servedFrom;                 // "" when refused
  } cases[] = {
      {"unchanged", path_, [](const std::string&) {}, path_},
      {"rewritten in place", path_, [](const std::string& p) { std::ofstream(p, std::ios::binary) << "9876543210"; },
       path_},
      {"swapped for a link to another file", path_,
       [&](const std::string& p) {
         std::remove(p.c_str());
         ASSERT_EQ(::symlink(other.c_str(), p.c_str()), 0);
       },
       ""},
      {"replaced by another file", path_,
       [&](const std::string& p) {
         const std::string fresh = p + ".new";
         std::ofstream(fresh, std::ios::binary) << "%PDF-1.4 new";
         ASSERT_EQ(std::rename(fresh.c_str(), p.c_str()), 0);
       },
       ""},
      {"removed", path_, [](const std::string& p) { std::remove(p.c_str()); }, ""},
      {"granted through a link, the link turned elsewhere", link,
       [&](const std::string& p) {
         std::remove(p.c_str());
         ASSERT_EQ(::symlink(other.c_str(), p.c_str()), 0);
       },
       path_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path_.c_str());
    std::remove(link.c_str());
    std::ofstream(path_, std::ios::binary) << "0123456789";
    ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
    ServedFiles served;
    served.Allow(c.granted);
    ASSERT_EQ(served.ServedPath(c.granted), std::optional<std::string>(path_));
    c.change(c.granted);
    EXPECT_EQ(served.ServedPath(c.granted).value_or(""), c.servedFrom);
    EXPECT_EQ(served.Allowed(c.granted), !c.servedFrom.empty());
  }
  // A file saved anew is served again once it is granted again.
  ServedFiles served;
  served.Allow(path_);
  const std::string fresh = path_ + ".new";
  std::ofstream(fresh, std::ios::binary) << "%PDF-1.4 new";
  ASSERT_EQ(std::rename(fresh.c_str(), path_.c_str()), 0);
  EXPECT_FALSE(served.Allowed(path_));
  served.Allow(path_);
  EXPECT_TRUE(served.Allowed(path_));
  // A folder or nothing is never granted.
  for (const std::string& p : {std::string(dir_.path()), dir_.File("missing.pdf")}) {
    served.Allow(p);
    EXPECT_FALSE(served.Allowed(p)) << p;
  }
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

}  // namespace
}  // namespace quarvel
