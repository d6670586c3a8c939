// PDF fixtures made by code with qpdf, and a renderer that probes pixels of a
// rendered page (poppler's pdftoppm), for tests of the PDF layer and covers.
#pragma once

#include <string>
#include <vector>

namespace quarvel::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// One fixture page: a media box (points) filled with one colour; an optional
// second colour fills the left half (to see mirroring and turning), and an
// optional /Rotate.
struct FixturePage {
  double width = 595.276;
  double height = 841.89;
  Rgb color{255, 0, 0};
  bool markLeftHalf = false;
  Rgb leftColor{0, 0, 255};
  long rotate = 0;
  bool hasRotate = false;
  double originX = 0;  // lower-left corner of the media box
  double originY = 0;
  bool omitMediaBox = false;  // the page has no media box of its own
  // Further filled rectangles: x, y, w, h in points from the media box's
  // top-left corner (y downwards), drawn after the fills above.
  struct Patch {
    double x, y, w, h;
    Rgb color;
  };
  std::vector<Patch> patches;
};

struct FixtureOptions {
  bool ascii85Content = false;        // content streams encoded with ASCII85 (+ Flate)
  bool indirectContentArrays = false; // /Contents -> indirect array of two streams
  bool objectStreams = false;         // cross-reference stream and object streams
};

// Writes a PDF with the given pages to `path`; raises on failure.
void WriteFixturePdf(const std::string& path, const std::vector<FixturePage>& pages,
                     const FixtureOptions& options = {});

// Millimetres to points as the sheet layout converts them.
constexpr double kMM = 2.8346456693;

// A plain fixture page of `widthMM` x `heightMM`.
inline FixturePage PageOfMM(double widthMM, double heightMM) {
  FixturePage p;
  p.width = widthMM * kMM;
  p.height = heightMM * kMM;
  return p;
}

// A fixture page of `widthMM` x `heightMM` filled with `color`.
inline FixturePage FilledPageOfMM(double widthMM, double heightMM, Rgb color) {
  FixturePage p = PageOfMM(widthMM, heightMM);
  p.color = color;
  return p;
}

// Who draws a rendered page: poppler (pdftoppm), or Ghostscript, a second
// and independent reading of the file.
enum class Renderer { kPoppler, kGhostscript };
const char* RendererName(Renderer r);

// A page rendered to pixels at `dpi`.
class RenderedPage {
 public:
  // Renders page `page` (1-based) of `pdf`; fails the calling test (and
  // leaves the page empty) when the renderer fails.
  RenderedPage(const std::string& pdf, int page, int dpi, Renderer renderer = Renderer::kPoppler);
  int width() const { return width_; }
  int height() const { return height_; }
  // Colour at a point given in millimetres from the top-left corner.
  Rgb AtMM(double xmm, double ymm) const;
  Rgb AtPixel(int x, int y) const;
  double pxPerMM() const { return dpi_ / 25.4; }

 private:
  int dpi_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> rgb_;
};

// Close enough for anti-aliased rendering.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 40);
std::string ToString(const Rgb& c);

// EXPECT that the rendered page shows `want` (Near) at a point in millimetres.
void ExpectColorAt(const RenderedPage& r, double xmm, double ymm, const Rgb& want);

// The darkest luminance (0 .. 255) within `radius` pixels of a point in
// millimetres: where a thin line is drawn.
int DarkestNear(const RenderedPage& r, double xmm, double ymm, int radius = 2);

}  // namespace quarvel::testing
