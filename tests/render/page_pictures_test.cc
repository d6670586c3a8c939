// Page pictures drawn by poppler: size, turning, colours, bad input, the
// document pool, the picture cache and the worker pool.
#include "render/page_pictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/pdf_fixtures.h"
#include "support/png_pixels.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::FixturePage;
using testing::Near;
using testing::Pixels;
using testing::PngRequest;
using testing::Rgb;
using testing::ScratchDir;
using testing::ToString;
using testing::WriteFixturePdf;

const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kGreen{0, 160, 0};

// A portrait page 100 x 200 pt, red with a blue left half.
FixturePage halfBlue(long rotate = 0) {
  FixturePage p;
  p.width = 100;
  p.height = 200;
  p.color = kRed;
  p.markLeftHalf = true;
  p.leftColor = kBlue;
  p.rotate = rotate;
  p.hasRotate = rotate != 0;
  return p;
}

class PagePicturesTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(PagePicturesTest, DrawsAtTheAskedWidthTurnedClockwiseOnTopOfThePagesOwnRotation) {
  struct Case {
    long ownRotate;
    int rotation;
    int width, height;
    // Where the blue half lies: a point inside it and one in the red half.
    int blueX, blueY, redX, redY;
  };
  const Case cases[] = {
      {0, 0, 50, 100, 12, 50, 37, 50},     // blue on the left
      {0, 90, 50, 25, 25, 6, 25, 19},      // the left half turns to the top
      {0, 180, 50, 100, 37, 50, 12, 50},   // to the right
      {0, 270, 50, 25, 25, 19, 25, 6},     // to the bottom
      {0, -90, 50, 25, 25, 19, 25, 6},     // -90 is 270
      {90, 0, 50, 25, 25, 6, 25, 19},      // the page's own turn is applied
      {90, 270, 50, 100, 12, 50, 37, 50},  // and ours adds to it: upright again
  };
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  for (const Case& c : cases) {
    SCOPED_TRACE("own " + std::to_string(c.ownRotate) + " + " + std::to_string(c.rotation));
    std::string pdf = dir.File("half" + std::to_string(c.ownRotate) + ".pdf");
    WriteFixturePdf(pdf, {halfBlue(c.ownRotate)});
    auto pic = pictures.Draw(PngRequest(pdf, 1, 50, c.rotation));
    ASSERT_TRUE(pic.ok()) << pic.error().message();
    EXPECT_EQ((*pic)->contentType(), std::string("image/png"));
    Pixels px(**pic);
    ASSERT_TRUE(px.ok());
    EXPECT_EQ(px.width(), c.width);
    EXPECT_EQ(px.height(), c.height);
    EXPECT_EQ((*pic)->width, c.width);
    EXPECT_EQ((*pic)->height, c.height);
    EXPECT_TRUE(Near(px.At(c.blueX, c.blueY), kBlue)) << ToString(px.At(c.blueX, c.blueY));
    EXPECT_TRUE(Near(px.At(c.redX, c.redY), kRed)) << ToString(px.At(c.redX, c.redY));
  }
}

TEST_F(PagePicturesTest, ABandOfColumnsIsTheSameColumnsOfTheWholePictureCutToIt) {
  std::string pdf = dir.File("band.pdf");
  WriteFixturePdf(pdf, {halfBlue(), halfBlue(90)});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  struct Case {
    int page, rotation, x, width;
    int expectW, expectH;
  };
  const Case cases[] = {
      {1, 0, 40, 20, 20, 200},   // across the middle: blue then red
      {1, 0, 0, 10, 10, 200},    // the left edge
      {1, 0, 90, 50, 10, 200},   // cut at the right edge
      {2, 0, 40, 20, 20, 50},    // a page turned by its own rotation
      {1, 90, 45, 10, 10, 50},   // and by ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " rot " + std::to_string(c.rotation) + " x " +
                 std::to_string(c.x));
    PictureRequest whole = PngRequest(pdf, c.page, 100, c.rotation);
    PictureRequest band = whole;
    band.drawing.bandX = c.x;
    band.drawing.bandWidth = c.width;
    auto full = pictures.Draw(whole);
    auto cut = pictures.Draw(band);
    ASSERT_TRUE(full.ok() && cut.ok());
    Pixels f(**full), b(**cut);
    ASSERT_EQ(b.width(), c.expectW);
    ASSERT_EQ(b.height(), c.expectH);
    for (int x = 0; x < b.width(); ++x) {
      for (int y : {1, b.height() / 2, b.height() - 2}) {
        EXPECT_TRUE(Near(b.At(x, y), f.At(c.x + x, y))) << x << "," << y << " " << ToString(b.At(x, y));
      }
    }
  }
  // A band and the whole picture are cached apart; a band outside the picture is an error.
  PictureRequest outside = PngRequest(pdf, 1, 100);
  outside.drawing.bandX = 100;
  outside.drawing.bandWidth = 5;
  EXPECT_FALSE(pictures.Draw(outside).ok());
  EXPECT_EQ(pictures.drawnCount(), 8u);
}

TEST_F(PagePicturesTest, JpegIsTheDefaultAndKeepsColours) {
  std::string pdf = dir.File("red.pdf");
  WriteFixturePdf(pdf, {halfBlue()});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  PictureRequest r = PngRequest(pdf, 1, 120);
  r.drawing.format = PictureFormat::kJpeg;
  auto pic = pictures.Draw(r);
  ASSERT_TRUE(pic.ok()) << pic.error().message();
  EXPECT_EQ((*pic)->contentType(), std::string("image/jpeg"));
  ASSERT_GE((*pic)->bytes.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>((*pic)->bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>((*pic)->bytes[1]), 0xD8);
  EXPECT_EQ((*pic)->width, 120);
  EXPECT_EQ((*pic)->height, 240);
  // A JPEG and a PNG of the same drawing are different pictures in the cache.
  auto png = pictures.Draw(PngRequest(pdf, 1, 120));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(pictures.drawnCount(), 2u);
}

TEST_F(PagePicturesTest, BadRequestsAndDamagedFilesGiveErrorsNotCrashes) {
  std::string good = dir.File("good.pdf");
  WriteFixturePdf(good, {halfBlue()});
  std::string text = dir.File("text.pdf");
  std::ofstream(text) << "this is not a PDF at all\n";
  // The first half of a real file: no cross-reference table, no trailer.
  std::string cut = dir.File("cut.pdf");
  {
    std::string big = dir.File("big.pdf");
    WriteFixturePdf(big, {halfBlue(), halfBlue(), halfBlue()});
    std::ifstream in(big, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  struct Case {
    const char* name;
    PictureRequest request;
    const char* message;  // "" when any error will do
  };
  const Case cases[] = {
      {"page 0", PngRequest(good, 0, 50), "페이지 번호가 올바르지 않습니다: 0 / 1"},
      {"page past the end", PngRequest(good, 2, 50), "페이지 번호가 올바르지 않습니다: 2 / 1"},
      {"width 0", PngRequest(good, 1, 0), "그림 너비가 올바르지 않습니다: 0"},
      {"width too large", PngRequest(good, 1, kMaxPictureWidth + 1), ""},
      {"not a quarter turn", PngRequest(good, 1, 50, 45), "회전 각도는 90도 단위여야 합니다: 45"},
      {"missing file", PngRequest(dir.File("none.pdf"), 1, 50), ""},
      {"a folder", PngRequest(dir.path(), 1, 50), ""},
      {"not a PDF", PngRequest(text, 1, 50), ""},
  };
  PagePictures pictures(PagePicturesOptions{.workers = 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pic = pictures.Draw(c.request);
    ASSERT_FALSE(pic.ok());
    if (*c.message) {
      EXPECT_EQ(pic.error().message(), c.message);
    }
  }
  // A cut file is either refused or drawn (poppler rebuilds what it can);
  // either way the workers go on.
  (void)pictures.Draw(PngRequest(cut, 1, 50));
  auto after = pictures.Draw(PngRequest(good, 1, 50));
  EXPECT_TRUE(after.ok()) << after.error().message();
}

TEST_F(PagePicturesTest, HugePagesAreDrawnAtTheAskedSizeAndVeryTallOnesWithinTheLargestSide) {
  // 5 x 5 m, and a strip 10 pt wide and 14,000 pt tall.
  std::string huge = dir.File("huge.pdf");
  FixturePage square;
  square.width = square.height = 5000 * testing::kMM;
  square.color = kGreen;
  FixturePage strip;
  strip.width = 10;
  strip.height = 14000;
  strip.color = kGreen;
  WriteFixturePdf(huge, {square, strip});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  auto big = pictures.Draw(PngRequest(huge, 1, 120));
  ASSERT_TRUE(big.ok()) << big.error().message();
  EXPECT_EQ((*big)->width, 120);
  EXPECT_EQ((*big)->height, 120);
  EXPECT_TRUE(Near(Pixels(**big).At(60, 60), kGreen));
  auto tall = pictures.Draw(PngRequest(huge, 2, kMaxPictureWidth));
  ASSERT_TRUE(tall.ok()) << tall.error().message();
  EXPECT_EQ((*tall)->height, kMaxPictureSide);
  EXPECT_EQ((*tall)->width, 6);  // 10 pt at 8192 / 14000
}

TEST_F(PagePicturesTest, OpenDocumentsAreReusedAndAFileReplacedOnDiskIsOpenedAnew) {
  std::string pdf = dir.File("swap.pdf");
  FixturePage red = halfBlue();
  red.markLeftHalf = false;
  WriteFixturePdf(pdf, {red, red});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  ASSERT_TRUE(pictures.Draw(PngRequest(pdf, 1, 40)).ok());
  ASSERT_TRUE(pictures.Draw(PngRequest(pdf, 2, 40)).ok());
  EXPECT_EQ(pictures.documents().openedCount(), 1u) << "the second page comes from the open document";
  EXPECT_EQ(pictures.drawnCount(), 2u);

  // Replaced by a green file of one page under the same name.
  FixturePage green = red;
  green.color = kGreen;
  WriteFixturePdf(dir.File("green.pdf"), {green});
  std::filesystem::rename(dir.File("green.pdf"), pdf);
  auto pic = pictures.Draw(PngRequest(pdf, 1, 40));
  ASSERT_TRUE(pic.ok()) << pic.error().message();
  EXPECT_TRUE(Near(Pixels(**pic).At(20, 40), kGreen)) << "not the old picture from the cache";
  EXPECT_EQ(pictures.documents().openedCount(), 2u);
  auto gone = pictures.Draw(PngRequest(pdf, 2, 40));
  ASSERT_FALSE(gone.ok()) << "the old file's second page is not read from the old document";
  EXPECT_EQ(gone.error().message(), "페이지 번호가 올바르지 않습니다: 2 / 1");
}

// A file readied ahead is opened by a worker with nobody waiting; its first
// picture then finds it open. A file that cannot be opened readies nothing
// and its pictures give the usual error.
TEST_F(PagePicturesTest, AFileReadiedAheadIsOpenedBeforeItsFirstPicture) {
  std::string pdf = dir.File("ahead.pdf");
  WriteFixturePdf(pdf, {halfBlue()});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  pictures.Prepare(pdf);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pictures.documents().openedCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(pictures.documents().openedCount(), 1u);
  EXPECT_EQ(pictures.drawnCount(), 0u);
  ASSERT_TRUE(pictures.Draw(PngRequest(pdf, 1, 40)).ok());
  EXPECT_EQ(pictures.documents().openedCount(), 1u);

  pictures.Prepare(dir.File("missing.pdf"));
  auto missing = pictures.Draw(PngRequest(dir.File("missing.pdf"), 1, 40));
  EXPECT_FALSE(missing.ok());
}

TEST_F(PagePicturesTest, AFilesFirstPagesAreDrawnAheadAndAskingForOneWaitsForItsDrawing) {
  std::string a = dir.File("first.pdf"), b = dir.File("second.pdf");
  WriteFixturePdf(a, std::vector<FixturePage>(60, halfBlue()));
  WriteFixturePdf(b, std::vector<FixturePage>(5, halfBlue()));
  PagePicturesOptions options{.workers = 1, .aheadPages = 60};
  options.ahead = PngRequest(a, 1, 40).drawing;
  PagePictures pictures(options);
  pictures.Prepare(a);
  // Prepared while the first file's pages wait: it is not drawn ahead.
  pictures.Prepare(b);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pictures.drawnAheadCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_GT(pictures.drawnAheadCount(), 0u);

  // The last page still waits its turn: asked for, it is drawn before the others.
  auto last = pictures.Draw(PngRequest(a, 60, 40));
  ASSERT_TRUE(last.ok());
  EXPECT_EQ((*last)->width, 40);
  EXPECT_LT(pictures.drawnAheadCount(), 60u);

  // Every page drawn once, whether asked for while waiting, while drawn or after.
  for (int page = 1; page <= 60; ++page) ASSERT_TRUE(pictures.Draw(PngRequest(a, page, 40)).ok());
  EXPECT_EQ(pictures.drawnCount(), 60u);
  EXPECT_EQ(pictures.drawnAheadCount(), 60u);
  ASSERT_TRUE(pictures.Draw(PngRequest(b, 1, 40)).ok());
  EXPECT_EQ(pictures.drawnCount(), 61u);
}

TEST_F(PagePicturesTest, FinishedPicturesComeFromTheCacheInMemoryAndInALaterRun) {
  std::string pdf = dir.File("cached.pdf");
  WriteFixturePdf(pdf, {halfBlue()});
  std::string folder = dir.File("cache");
  std::string first;
  {
    PagePictures pictures(PagePicturesOptions{.workers = 1, .cacheFolder = folder});
    auto a = pictures.Draw(PngRequest(pdf, 1, 64));
    auto b = pictures.Draw(PngRequest(pdf, 1, 64));
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->get(), b->get()) << "the same picture object";
    EXPECT_EQ(pictures.drawnCount(), 1u);
    first = (*a)->bytes;
  }
  PagePictures later(PagePicturesOptions{.workers = 1, .cacheFolder = folder});
  auto c = later.Draw(PngRequest(pdf, 1, 64));
  ASSERT_TRUE(c.ok());
  EXPECT_EQ((*c)->bytes, first);
  EXPECT_EQ((*c)->width, 64);
  EXPECT_EQ(later.drawnCount(), 0u) << "read from the cache folder";
  // Another width is another picture.
  ASSERT_TRUE(later.Draw(PngRequest(pdf, 1, 65)).ok());
  EXPECT_EQ(later.drawnCount(), 1u);
}

TEST_F(PagePicturesTest, MemoryCacheStaysWithinItsBudget) {
  PictureCache cache(1000);
  for (int i = 0; i < 20; ++i) {
    auto pic = std::make_shared<Picture>();
    pic->bytes.assign(300, 'x');
    cache.Put("k" + std::to_string(i), pic);
  }
  EXPECT_LE(cache.memoryBytes(), 1000u);
  EXPECT_EQ(cache.memoryCount(), 3u);
  EXPECT_NE(cache.Get("k19"), nullptr);
  EXPECT_EQ(cache.Get("k0"), nullptr);
}

TEST_F(PagePicturesTest, ARequestWhoseAskerHasGoneIsDroppedWithoutDrawing) {
  std::string pdf = dir.File("drop.pdf");
  WriteFixturePdf(pdf, {halfBlue()});
  PagePictures pictures(PagePicturesOptions{.workers = 1});
  auto pic = pictures.Draw(PngRequest(pdf, 1, 50), [] { return true; });
  EXPECT_FALSE(pic.ok());
  EXPECT_EQ(pictures.droppedCount(), 1u);
  EXPECT_EQ(pictures.drawnCount(), 0u);
  EXPECT_TRUE(pictures.Draw(PngRequest(pdf, 1, 50), [] { return false; }).ok());
  EXPECT_EQ(pictures.drawnCount(), 1u);
}

TEST_F(PagePicturesTest, ManyAskersAtOnceOnTwoWorkersAllGetTheirPictures) {
  std::string a = dir.File("a.pdf"), b = dir.File("b.pdf");
  FixturePage red = halfBlue();
  red.markLeftHalf = false;
  FixturePage green = red;
  green.color = kGreen;
  WriteFixturePdf(a, {red, red, red});
  WriteFixturePdf(b, {green, green, green});
  PagePictures pictures(PagePicturesOptions{.workers = 2});
  std::atomic<int> good{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 8; ++t) {
    askers.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        bool useA = (t + i) % 2 == 0;
        auto pic = pictures.Draw(PngRequest(useA ? a : b, 1 + i % 3, 30 + t));
        if (pic.ok() && Near(Pixels(**pic).At(5, 10), useA ? kRed : kGreen)) ++good;
      }
    });
  }
  for (auto& t : askers) t.join();
  EXPECT_EQ(good.load(), 48);
  EXPECT_LE(pictures.documents().openedCount(), 8u) << "documents are reused across drawings";
}

}  // namespace
}  // namespace quarvel
