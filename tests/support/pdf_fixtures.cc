#include "support/pdf_fixtures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/qpdf_util.h"
#include "support/temp_dir.h"

namespace quarvel::testing {
namespace {

// Fixed notation, because PDF numbers have no exponent form: 127.5 / 255 becomes "0.500000".
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Scales 0-255 channels to the 0-1 range that `rg` takes. The closing newline keeps the operators
// of joined fills apart.
std::string Fill(const Rgb& c, double x, double y, double w, double h) {
  return Num(c.r / 255.0) + " " + Num(c.g / 255.0) + " " + Num(c.b / 255.0) + " rg " + Num(x) +
         " " + Num(y) + " " + Num(w) + " " + Num(h) + " re f\n";
}


std::string Ascii85(const std::string& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b[4] = {0, 0, 0, 0};
    // The last group may hold one to three bytes; the rest of b stays zero as padding.
    size_t n = std::min<size_t>(4, in.size() - i);
    for (size_t k = 0; k < n; ++k) b[k] = static_cast<unsigned char>(in[i + k]);
    uint32_t v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    // The 'z' shorthand stands for four whole zero bytes. A shorter zero group must be spelled
    // out, or the decoder would give back too many bytes.
    if (n == 4 && v == 0) {
      out += 'z';
    } else {
      char c[5];
      // Base-85 digits come out lowest first, so c is filled from its end.
      for (int k = 4; k >= 0; --k) {
        c[k] = static_cast<char>('!' + v % 85);
        v /= 85;
      }
      // n bytes need n + 1 digits, which tells the decoder the group's length: the single byte "A"
      // gives "5l".
      out.append(c, n + 1);
    }
    i += n;
  }
  out += "~>";
  return out;
}

QPDFObjectHandle ContentStream(QPDF& q, const std::string& data, bool ascii85) {
  if (!ascii85) return QPDFObjectHandle::newStream(&q, data);
  // A reader applies the filters in array order, ASCII85 and then Flate, so the data is deflated
  // first and encoded second.
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&q);
  QPDFObjectHandle filters = QPDFObjectHandle::newArray();
  filters.appendItem(QPDFObjectHandle::newName("/ASCII85Decode"));
  filters.appendItem(QPDFObjectHandle::newName("/FlateDecode"));
  s.replaceStreamData(Ascii85(pdf::Deflate(data)), filters, QPDFObjectHandle::newNull());
  return s;
}

}  // namespace

void WriteFixturePdf(const std::string& path, const std::vector<FixturePage>& pages,
                     const FixtureOptions& options) {
  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  for (const FixturePage& p : pages) {
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    if (!p.omitMediaBox) {
      page.replaceKey("/MediaBox",
                      QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                          p.originX, p.originY, p.originX + p.width, p.originY + p.height)));
    }
    if (p.hasRotate) page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    std::string first = Fill(p.color, p.originX, p.originY, p.width, p.height);
    std::string second =
        p.markLeftHalf ? Fill(p.leftColor, p.originX, p.originY, p.width / 2, p.height) : "";
    for (const auto& patch : p.patches) {
      // Patches measure y downwards from the top edge, PDF upwards: with originY 0 and height 800,
      // a patch at y 100 with h 50 has its lower edge at 650.
      second += Fill(patch.color, p.originX + patch.x, p.originY + p.height - patch.y - patch.h,
                     patch.w, patch.h);
    }
    if (options.indirectContentArrays) {
      QPDFObjectHandle arr = QPDFObjectHandle::newArray();
      arr.appendItem(ContentStream(q, first, options.ascii85Content));
      // With nothing more to draw, a lone newline stands in, so the array still holds two streams.
      arr.appendItem(ContentStream(q, second.empty() ? std::string("\n") : second,
                                   options.ascii85Content));
      page.replaceKey("/Contents", q.makeIndirectObject(arr));
    } else {
      page.replaceKey("/Contents", ContentStream(q, first + second, options.ascii85Content));
    }
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter w(q, path.c_str());
  // Together these two settings keep the stream data as built above; otherwise the writer could
  // decode the ASCII85 and Flate pair and store it differently.
  w.setDecodeLevel(qpdf_dl_none);
  w.setCompressStreams(false);
  if (options.objectStreams) w.setObjectStreamMode(qpdf_o_generate);
  w.write();
}

const char* RendererName(Renderer r) {
  return r == Renderer::kGhostscript ? "Ghostscript" : "poppler";
}

RenderedPage::RenderedPage(const std::string& pdf, int page, int dpi, Renderer renderer)
    : dpi_(dpi) {
  ScratchDir dir;
  std::string prefix = dir.File("page");
  CommandResult r;
  if (renderer == Renderer::kGhostscript) {
    r = RunCommand({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                    "-r" + std::to_string(dpi), "-dFirstPage=" + std::to_string(page),
                    "-dLastPage=" + std::to_string(page), "-sOutputFile=" + prefix + ".png", pdf});
  } else {
    r = RunCommand({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                    std::to_string(page), "-png", "-singlefile", pdf, prefix});
  }
  if (r.exitCode != 0) {
    ADD_FAILURE() << RendererName(renderer) << " failed: " << r.err;
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create_from_png((prefix + ".png").c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    ADD_FAILURE() << "cannot read the rendered page";
    return;
  }
  cairo_surface_flush(s);
  width_ = cairo_image_surface_get_width(s);
  height_ = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  rgb_.resize(static_cast<size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
      size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
      rgb_[i] = (px >> 16) & 0xff;
      rgb_[i + 1] = (px >> 8) & 0xff;
      rgb_[i + 2] = px & 0xff;
    }
  }
  cairo_surface_destroy(s);
}

Rgb RenderedPage::AtPixel(int x, int y) const {
  // Points outside the page, and any point after a failed rendering, give -1 in each channel,
  // which no rendered pixel has.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{-1, -1, -1};
  size_t i = (static_cast<size_t>(y) * width_ + x) * 3;
  return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

// Rounds down to the pixel holding the point: at 254 dpi there are 10 pixels per mm, so 2.55 mm
// falls in pixel 25. With floor, a slightly negative position becomes -1 and stays outside the
// page, where a plain cast would give 0.
Rgb RenderedPage::AtMM(double xmm, double ymm) const {
  return AtPixel(static_cast<int>(std::floor(xmm * pxPerMM())),
                 static_cast<int>(std::floor(ymm * pxPerMM())));
}

// The limit is inclusive and applies to each channel alone: at 40, (255,0,0) and (215,40,0) are
// near.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string ToString(const Rgb& c) {
  return "rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
         ")";
}

void ExpectColorAt(const RenderedPage& r, double xmm, double ymm, const Rgb& want) {
  const Rgb got = r.AtMM(xmm, ymm);
  EXPECT_TRUE(Near(got, want)) << "at (" << xmm << ", " << ymm << ") mm: " << ToString(got)
                               << ", want " << ToString(want);
}

int DarkestNear(const RenderedPage& r, double xmm, double ymm, int radius) {
  int best = 255;
  const int cx = static_cast<int>(std::floor(xmm * r.pxPerMM()));
  const int cy = static_cast<int>(std::floor(ymm * r.pxPerMM()));
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const Rgb c = r.AtPixel(cx + dx, cy + dy);
      if (c.r >= 0) best = std::min(best, (c.r + c.g + c.b) / 3);
    }
  }
  return best;
}

}  // namespace quarvel::testing
