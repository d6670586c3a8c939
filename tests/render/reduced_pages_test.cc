// Pages drawn with their JPEG pictures decoded only as large as they are
// shown: the same picture as poppler draws from the page itself (geometry,
// colour spaces, what else the page draws), and the page itself drawn where a
// reduced copy would not be the same or cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "render/flate_reduction.h"
#include "render/jpeg_reduction.h"
#include "render/page_pictures.h"
#include "render/reduced_pages.h"
#include "support/picture_pdfs.h"
#include "support/png_pixels.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::PicturePage;
using testing::DeflateSamples;
using testing::MakeQuadrantJpeg;
using testing::MakeQuadrantSamples;
using testing::MeanDifference;
using testing::Pixels;
using testing::PngRequest;
using testing::ScratchDir;
using testing::WritePicturePdf;

// A 300 x 400 pt page filled by an 800 x 1000 picture.
PicturePage FilledPage(int components = 3) {
  // The width and height written into the picture's dictionary are those the JPEG is made with.
  // Reduction depends on the two agreeing: a case below that changes only the width expects the
  // page to be drawn as it is.
  PicturePage p;
  p.data = MakeQuadrantJpeg(800, 1000, components);
  p.width = 800;
  p.height = 1000;
  // One component means gray, three RGB, and whatever else is passed falls through to CMYK, so
  // callers pass 1, 3 or 4.
  p.colourSpace = components == 1 ? "/DeviceGray" : components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
  return p;
}

// The same page with the picture's samples Flate-compressed, optionally
// with PNG row filters.
PicturePage FlatePage(int components, bool png) {
  // Size and colour space come from FilledPage; the JPEG it made is then replaced by raw samples
  // of the same dimensions, and the filter is changed to match.
  PicturePage p = FilledPage(components);
  p.data = DeflateSamples(MakeQuadrantSamples(800, 1000, components), 800, components, png);
  p.filter = "/FlateDecode";
  // Colors and Columns have to be given, because a PDF reader takes both as 1 when they are left
  // out and would then cut the rows in the wrong places.
  if (png) p.decodeParms = "<< /Predictor 15 /Colors " + std::to_string(components) + " /Columns 800 >>";
  return p;
}

class ReducedPagesTest : public ::testing::Test {
 protected:
  // Declared before the two drawers, so it is built before them and destroyed after them; neither
  // outlives the folder with the files it reads.
  ScratchDir dir;
  // The page drawn as it is, and with its pictures reduced.
  PagePictures asIs{PagePicturesOptions{.workers = 1, .reducePictures = false}};
  // It differs from asIs only in reducePictures, so a difference between the two results comes
  // from the reduction and not from another option.
  PagePictures reduced{PagePicturesOptions{.workers = 1, .reducePictures = true}};
};

// Each case is drawn by both drawers and compared by mean pixel difference, as resampling rules
// out equal bytes. The count of reduced drawings is checked too: without it, a page that quietly
// fell back to the ordinary drawing would pass the comparison.
TEST_F(ReducedPagesTest, AReducedCopyDrawsThePictureThePageDraws) {
  struct Case {
    const char* name;
    PicturePage page;
    int width, rotation;
    // These come last and have defaults, so only the case about a band has to name them.
    int bandX = 0, bandWidth = 0;
  };
  // The page is taken by value, so the change touches a copy, which is handed back for use inside
  // the initializer.
  auto with = [](PicturePage p, auto change) {
    change(p);
    return p;
  };
  // At 120 wide the filled page is 160 high. The 800 x 1000 picture then needs 1.2 eighths across
  // and 1.28 down, so two eighths, 200 x 250, are enough for it.
  const Case cases[] = {
      {"upright", FilledPage(), 120, 0},
      {"turned by us", FilledPage(), 120, 90},
      {"own rotation and a crop box", with(FilledPage(), [](PicturePage& p) {
         // The crop box leaves 260 x 350 pt of the page, and the quarter turn makes that 350 wide
         // and 260 high. A copy that lost either entry would be scaled or turned differently.
         p.rotate = 90, p.hasRotate = true, p.cropBox = {20, 30, 280, 380};
       }), 150, 0},
      {"own rotation and ours", with(FilledPage(), [](PicturePage& p) { p.rotate = 270, p.hasRotate = true; }),
       130, 180},
      {"placed in part of the page, turned, under vectors", with(FilledPage(), [](PicturePage& p) {
         // The inner matrix turns the picture a quarter and puts it at x 20 to 220, y 0 to 150;
         // the outer one moves that to x 50 to 250, y 40 to 190. The blue square follows both Q
         // operators, so it stays at the page's origin, and the copy has to carry it along with
         // the picture.
         p.content = "q 1 0 0 1 30 40 cm q 0 150 -200 0 220 0 cm /Im0 Do Q Q 0 0 1 rg 0 0 50 50 re f";
       }), 160, 0},
      {"gray", FilledPage(1), 120, 0},
      {"CMYK", FilledPage(4), 120, 0},
      {"inverted by a decode array", with(FilledPage(), [](PicturePage& p) {
         // This maps the lowest sample to full colour and the highest to none. A copy that dropped
         // the array would show the negative.
         p.extraImageKeys = "/Decode [1 0 1 0 1 0]";
       }), 120, 0},
      {"boxes, rotation and resources inherited", with(FilledPage(), [](PicturePage& p) {
         // Here the entries are not in the page's own dictionary, so they have to be looked up
         // further up the page tree.
         p.inherited = true, p.rotate = 90, p.hasRotate = true;
       }), 120, 0},
      {"a band of columns", FilledPage(), 240, 0, 100, 30},
      {"Flate", FlatePage(3, false), 120, 0},
      {"Flate, gray, rows with PNG filters", FlatePage(1, true), 150, 90},
      {"Flate, CMYK", FlatePage(4, false), 120, 0},
      {"a soft mask of the picture's size", with(FilledPage(), [](PicturePage& p) {
         // One gray component per pixel, with as many pixels as the picture itself has.
         p.softMask = DeflateSamples(MakeQuadrantSamples(800, 1000, 1), 800, 1, false);
       }), 120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes the file name, so no case reads a file an earlier one left behind.
    // Names must therefore hold no slash.
    const std::string pdf = dir.File(std::string(c.name) + ".pdf");
    WritePicturePdf(pdf, {c.page});
    PictureRequest r = PngRequest(pdf, 1, c.width, c.rotation);
    r.drawing.bandX = c.bandX;
    r.drawing.bandWidth = c.bandWidth;
    // The drawer and its counter live through the whole loop, so the check is on the increase and
    // not on the total.
    const uint64_t before = reduced.drawnReducedCount();
    auto mine = reduced.Draw(r);
    auto theirs = asIs.Draw(r);
    ASSERT_TRUE(mine.ok()) << mine.error().message();
    ASSERT_TRUE(theirs.ok()) << theirs.error().message();
    EXPECT_EQ(reduced.drawnReducedCount(), before + 1) << "drawn from a reduced copy";
    Pixels a(**mine), b(**theirs);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    // Filtering differs a little; a turned, shifted or recoloured picture
    // differs by ten or more.
    EXPECT_LT(MeanDifference(a, b), 2.0);
  }
}

// The reverse of the test above: the counter must stand still, and since both drawers then work
// from the page itself, their bytes must be equal, not just close.
TEST_F(ReducedPagesTest, PagesAReducedCopyWouldChangeAreDrawnAsTheyAre) {
  struct Case {
    const char* name;
    PicturePage page;
    int width;
  };
  auto with = [](PicturePage p, auto change) {
    change(p);
    return p;
  };
  // Kept outside the table because the damaged case cuts it in half through a reference capture.
  const std::string jpeg = FilledPage().data;
  // At 700 wide the filled page is 933 high, which needs 7.5 eighths of the picture's 1000 rows.
  // That rounds up to all eight, so a reduced copy would save nothing.
  const Case cases[] = {
      {"annotated", with(FilledPage(), [](PicturePage& p) { p.annotated = true; }), 120},
      {"colour-key mask", with(FilledPage(), [](PicturePage& p) {
         // The key hides pixels whose three samples all lie between 0 and 40. Averaging makes new
         // values where colours meet, so other pixels could fall inside or outside the range.
         p.extraImageKeys = "/Mask [0 40 0 40 0 40]";
       }), 120},
      {"drawn nearly as large as it is", FilledPage(), 700},
      {"damaged picture", with(FilledPage(), [&](PicturePage& p) { p.data = jpeg.substr(0, jpeg.size() / 2); }),
       120},
      {"dictionary and picture disagree", with(FilledPage(), [](PicturePage& p) { p.width = 400; }), 120},
      {"an unknown colour space", with(FilledPage(), [](PicturePage& p) { p.colourSpace = "/CS0"; }), 120},
      {"Flate with the TIFF predictor", with(FlatePage(3, false), [](PicturePage& p) {
         // The samples were not written with this predictor, so the colours drawn mean nothing;
         // what matters is that both drawers give the same ones.
         p.decodeParms = "<< /Predictor 2 /Colors 3 /Columns 800 >>";
       }), 120},
      {"damaged Flate picture", with(FlatePage(3, true), [](PicturePage& p) { p.data.resize(p.data.size() / 2); }),
       120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = dir.File(std::string(c.name) + ".pdf");
    WritePicturePdf(pdf, {c.page});
    const uint64_t before = reduced.drawnReducedCount();
    auto mine = reduced.Draw(PngRequest(pdf, 1, c.width));
    auto theirs = asIs.Draw(PngRequest(pdf, 1, c.width));
    // A damaged picture may make the drawing fail. Both must then fail alike, and the bytes are
    // compared only when there are some.
    ASSERT_EQ(mine.ok(), theirs.ok());
    EXPECT_EQ(reduced.drawnReducedCount(), before);
    if (mine.ok()) {
      EXPECT_EQ((*mine)->bytes, (*theirs)->bytes);
    }
  }
}

// A file whose trailer claims every object number leaves none for the
// copy's page: the page is drawn as it is, with nothing wrapped around.
TEST_F(ReducedPagesTest, AFileClaimingEveryObjectNumberIsDrawnAsItIs) {
  const std::string pdf = dir.File("full.pdf");
  WritePicturePdf(pdf, {FilledPage()});
  std::string bytes;
  {
    std::ifstream in(pdf, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Searched from the end, where the trailer is, so that equal bytes in an earlier stream are not
  // taken for it.
  const size_t size = bytes.rfind("/Size ");
  ASSERT_NE(size, std::string::npos);
  // The key and its space are six characters, so the search for the end of the old number starts
  // right at its first digit.
  const size_t end = bytes.find_first_not_of("0123456789", size + 6);
  // The largest signed 32-bit number: one more for a new object would overflow. The longer text
  // shifts only what follows it, so offsets to earlier objects still hold.
  bytes.replace(size, end - size, "/Size 2147483647");
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before it is drawn.
  std::ofstream(pdf, std::ios::binary | std::ios::trunc) << bytes;

  auto mine = reduced.Draw(PngRequest(pdf, 1, 120));
  auto theirs = asIs.Draw(PngRequest(pdf, 1, 120));
  ASSERT_TRUE(mine.ok() && theirs.ok());
  EXPECT_EQ(reduced.drawnReducedCount(), 0u);
  EXPECT_EQ((*mine)->bytes, (*theirs)->bytes);
}

// The path stays the same while the file behind it changes, so something remembered by path alone
// would give the old picture.
TEST_F(ReducedPagesTest, AFileReplacedOnDiskIsReadAnew) {
  const std::string pdf = dir.File("art.pdf");
  WritePicturePdf(pdf, {FilledPage(3)});
  auto first = reduced.Draw(PngRequest(pdf, 1, 120));
  ASSERT_TRUE(first.ok());
  // Another file takes its name, as an editor's save does.
  const std::string next = dir.File("art.next.pdf");
  PicturePage gray = FilledPage(1);
  // The gray picture covers only 150 x 200 of the 300 x 400 pt, so both colour and layout set the
  // new page apart from the old.
  gray.content = "q 150 0 0 200 0 0 cm /Im0 Do Q";
  WritePicturePdf(next, {gray});
  // The new file takes the place of the old in one step, so the path does not go missing in
  // between.
  std::filesystem::rename(next, pdf);
  auto second = reduced.Draw(PngRequest(pdf, 1, 120));
  auto theirs = asIs.Draw(PngRequest(pdf, 1, 120));
  ASSERT_TRUE(second.ok() && theirs.ok());
  EXPECT_EQ(reduced.drawnReducedCount(), 2u);
  Pixels a(**second), b(**theirs), old(**first);
  EXPECT_LT(MeanDifference(a, b), 2.0);
  // Being close to the fresh drawing is not enough by itself; this shows that the two files really
  // look different, so the old picture could not have passed.
  EXPECT_GT(MeanDifference(a, old), 20.0);
}

// Eight threads ask for one file of 300 pages, one through Open and seven through Reduce. Both
// calls have to share a single reading, whichever comes first.
TEST_F(ReducedPagesTest, AFileAskedForByManyWorkersAtOnceIsReadOnce) {
  const std::string pdf = dir.File("many.pdf");
  PicturePage small;
  small.data = MakeQuadrantJpeg(80, 100, 3);
  small.width = 80;
  small.height = 100;
  WritePicturePdf(pdf, std::vector<PicturePage>(300, small));
  ReducedPages pages;
  std::latch start(8);
  std::vector<std::thread> askers;
  for (int t = 0; t < 8; ++t) {
    // The thread number is copied because the loop goes on changing it; the rest can be
    // referenced, as the threads are joined before those objects go away.
    askers.emplace_back([&, t] {
      // Nobody goes on until all eight have arrived, so the calls overlap instead of finding the
      // file already read.
      start.arrive_and_wait();
      if (t == 0) {
        pages.Open(pdf);
      } else {
        PageDrawing drawing;
        // Threads 1 to 7 ask for different pages, so it is the file's reading that is shared and
        // not one page's result.
        drawing.pageNo = t;
        drawing.width = 20;
        (void)pages.Reduce(pdf, drawing);
      }
    });
  }
  for (std::thread& t : askers) t.join();
  EXPECT_EQ(pages.openedCount(), 1u);
}

TEST(JpegReduction, DecodesAtTheSmallestEighthWithEnoughPixels) {
  struct Case {
    double across, down;
    int eighths;
  };
  // The larger need of the two directions counts, rounded up, and is at least 1. For 100 x 126,
  // down needs 126 * 8 / 1000 = 1.008, so 2. The result may pass 8: 801 across gives 9, more than
  // the picture has.
  const Case cases[] = {
      {100, 100, 1},  // 800 x 1000 at 1/8 is 100 x 125
      {101, 100, 2},  {100, 126, 2}, {400, 10, 4}, {800, 1000, 8}, {801, 10, 9}, {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EighthsFor(c.across, c.down, 800, 1000), c.eighths) << c.across << " x " << c.down;
  }
  const std::string jpeg = MakeQuadrantJpeg(800, 1000, 3);
  auto r = DecodeReducedJpeg(jpeg, 2, 800, 1000, 3);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->width, 200);
  EXPECT_EQ(r->height, 250);
  EXPECT_EQ(r->samples.size(), 200u * 250u * 3u);
  // The top-left quadrant is red, the bottom-right blue.
  const unsigned char* tl = reinterpret_cast<const unsigned char*>(r->samples.data()) + (20 * 200 + 20) * 3;
  const unsigned char* br = reinterpret_cast<const unsigned char*>(r->samples.data()) + (230 * 200 + 180) * 3;
  // JPEG is lossy, so the channels are compared with a margin and not with exact values.
  EXPECT_GT(tl[0], tl[2] + 40);
  EXPECT_GT(br[2], br[0] + 40);
  EXPECT_FALSE(DecodeReducedJpeg(jpeg, 2, 800, 1000, 1).ok()) << "components differ";
  // A JPEG decoder can make up the rows after a cut and carry on; here the cut has to come back as
  // a failure, so that the page is drawn as it is.
  EXPECT_FALSE(DecodeReducedJpeg(jpeg.substr(0, jpeg.size() / 3), 2, 800, 1000, 3).ok()) << "damaged";
  EXPECT_FALSE(DecodeReducedJpeg("not a picture", 2, 800, 1000, 3).ok());
}

TEST(FlateReduction, EachSampleIsTheMeanOfItsBlockWithShorterBlocksAtTheEdges) {
  // Five by three grey samples shrunk by two: blocks of 2 x 2, 1 x 2, 2 x 1, 1 x 1.
  const std::string samples = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, (char)130, (char)140};
  // The first block holds 0, 10, 50 and 60, mean 30; the third has only 40 and 90, mean 65; the
  // last is the single 140. Short blocks are divided by the samples they hold, not by four. The
  // cast is needed where char is signed, as 140 does not fit it.
  const std::string expected = {30, 50, 65, 105, 125, (char)140};
  for (bool png : {false, true}) {
    SCOPED_TRACE(png ? "PNG rows" : "plain rows");
    auto r = InflateReduced(DeflateSamples(samples, 5, 1, png), 5, 3, 1, png, 2);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->width, 3);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(r->samples, expected);
  }
  const std::string compressed = DeflateSamples(samples, 5, 1, false);
  EXPECT_FALSE(InflateReduced(compressed.substr(0, compressed.size() / 2), 5, 3, 1, false, 2).ok()) << "cut short";
  EXPECT_FALSE(InflateReduced(compressed, 5, 4, 1, false, 2).ok()) << "fewer rows than the dictionary says";
  // Two of the three rows are asked for, which makes one row of blocks: 30, 50, 65.
  auto longer = InflateReduced(compressed, 5, 2, 1, false, 2);
  ASSERT_TRUE(longer.ok()) << "rows past those the dictionary says are left out";
  EXPECT_EQ(longer->samples, std::string({30, 50, 65}));
  EXPECT_FALSE(InflateReduced("not deflated", 5, 3, 1, false, 2).ok());
  // Read as PNG rows, the 18 bytes are three rows of one filter byte and five samples. The filter
  // byte is then 7, while PNG defines 0 to 4.
  EXPECT_FALSE(InflateReduced(DeflateSamples(std::string(18, '\x07'), 5, 1, false), 5, 3, 1, true, 2).ok())
      << "an unknown PNG filter type";
}

TEST(FlateReduction, ColourPicturesAreAveragedPerComponentForEveryFactor) {
  // Random samples against block means taken the slow way, sample by sample.
  std::mt19937 random(7);
  for (int components : {1, 3, 4}) {
    for (int factor : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(components) + " components, factor " + std::to_string(factor));
      // Neither side divides by 2, 3 or 8, so those factors leave short blocks at the right and
      // bottom. With factor 8 the result is 3 x 2, and its last block is 3 x 3.
      const int width = 19, height = 11;
      std::string samples(static_cast<size_t>(width) * height * components, '\0');
      for (char& c : samples) c = static_cast<char>(random() & 0xff);
      const int outW = (width + factor - 1) / factor, outH = (height + factor - 1) / factor;
      std::string expected;
      for (int oy = 0; oy < outH; ++oy) {
        for (int ox = 0; ox < outW; ++ox) {
          for (int c = 0; c < components; ++c) {
            unsigned sum = 0, count = 0;
            for (int y = oy * factor; y < std::min(height, (oy + 1) * factor); ++y) {
              for (int x = ox * factor; x < std::min(width, (ox + 1) * factor); ++x) {
                // Read as unsigned, because a plain char may be negative from 128 up and would
                // spoil the sum.
                sum += static_cast<unsigned char>(samples[(static_cast<size_t>(y) * width + x) * components + c]);
                ++count;
              }
            }
            // Adding half the count rounds to the nearest, halves upwards: a sum of 15 over 2
            // samples gives 8, not 7.
            expected += static_cast<char>((sum + count / 2) / count);
          }
        }
      }
      auto r = InflateReduced(DeflateSamples(samples, width, components, true), width, height, components, true,
                              factor);
      ASSERT_TRUE(r.ok()) << r.error().message();
      EXPECT_EQ(r->samples, expected);
    }
  }
}

}  // namespace
}  // namespace quarvel
