/*
 * Paints a four-coloured picture in memory, encodes it as JPEG or as deflated rows, and places
 * such pictures on PDF pages. MakeQuadrantSamples gives packed 8-bit rows; MakeQuadrantJpeg
 * compresses them, while DeflateSamples takes rows of the same layout from its caller.
 * WritePicturePdf embeds bytes that are already encoded and copies size, filter and decode
 * parameters from the page description, so the caller must keep these in step with the data. It
 * works in two passes, first adding the pages and then moving inherited keys up to the page tree.
 */
#include "support/picture_pdfs.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/qpdf_util.h"

namespace quarvel::testing {

// `components` must be 1, 3 or 4: it is both the pixel size in bytes and the choice of colour
// table.
std::string MakeQuadrantSamples(int width, int height, int components) {
  // Quadrants from the top left, clockwise: top left, top right, bottom right, bottom left.
  static const unsigned char kRgb[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 230}, {240, 220, 30}};
  static const unsigned char kGray[4] = {60, 120, 180, 240};
  static const unsigned char kCmyk[4][4] = {{0, 220, 220, 0}, {220, 0, 220, 0}, {220, 220, 0, 0}, {0, 0, 220, 30}};
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y) {
    // Brightness rises from 0.35 in the first row to 1.0 in the last: with height 101, row 50 gets
    // 0.675. The max avoids dividing by zero for a picture one row high.
    const double shade = 0.35 + 0.65 * y / std::max(1, height - 1);
    for (int x = 0; x < width; ++x) {
      // With an odd size the middle column or row belongs to the right or bottom: at width 5,
      // columns 0-1 are left and 2-4 right.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      const int q = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
      unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * components];
      for (int c = 0; c < components; ++c) {
        const int v = components == 1 ? kGray[q] : components == 3 ? kRgb[q][c] : kCmyk[q][c];
        p[c] = static_cast<unsigned char>(v * shade);
      }
    }
  }
  return std::string(pixels.begin(), pixels.end());
}

std::string MakeQuadrantJpeg(int width, int height, int components, int quality) {
  const std::string samples = MakeQuadrantSamples(width, height, components);
  // libjpeg takes rows through non-const pointers, hence a writable copy.
  std::vector<unsigned char> pixels(samples.begin(), samples.end());
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it. The standard handler ends the process on a fatal error, so no return codes are
  // checked below.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows this buffer itself; `out` and `size` are final only after
  // jpeg_finish_compress, and the caller must free the buffer.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  // Must be set before jpeg_set_defaults, which derives the colour space stored in the file from
  // it.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop; jpeg_finish_compress needs
  // every row to have been written.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(info.next_scanline) * width * components];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return jpeg;
}

// With the predictor, the output can be read only if the stream's decode parameters give the same
// width as /Columns and the same components as /Colors.
std::string DeflateSamples(const std::string& samples, int width, int components, bool pngPredictor) {
  std::string rows;
  if (!pngPredictor) {
    rows = samples;
  } else {
    const size_t rowBytes = static_cast<size_t>(width) * components;
    // PNG filters treat the row above the first one as zeros.
    std::string previous(rowBytes, '\0');
    for (size_t at = 0, y = 0; at + rowBytes <= samples.size(); at += rowBytes, ++y) {
      const unsigned char* s = reinterpret_cast<const unsigned char*>(samples.data() + at);
      const unsigned char* up = reinterpret_cast<const unsigned char*>(previous.data());
      // Each row starts with its filter type, cycling none, sub, up, average, Paeth; row 5 is back
      // to none.
      const int type = static_cast<int>(y % 5);
      rows += static_cast<char>(type);
      for (size_t i = 0; i < rowBytes; ++i) {
        // a, b and c are the unfiltered bytes to the left, above and above left. Left means one
        // whole pixel back, so a channel is predicted from the same channel; beyond the left edge
        // it is 0.
        const int a = i >= static_cast<size_t>(components) ? s[i - components] : 0;
        const int b = up[i];
        const int c = i >= static_cast<size_t>(components) ? up[i - components] : 0;
        int predicted = 0;
        if (type == 1) predicted = a;
        if (type == 2) predicted = b;
        if (type == 3) predicted = (a + b) / 2;
        if (type == 4) {
          // Paeth takes the neighbour closest to a + b - c: for a 100, b 60, c 50, p is 110 and
          // the distances are 10, 50 and 60, so a wins. Ties go to a, then b, as the decoder does
          // it.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        // The cast keeps the difference modulo 256: 10 - 250 is stored as 16, and the decoder's 16
        // + 250 wraps back to 10.
        rows += static_cast<char>(s[i] - predicted);
      }
      // Keeps the original samples, not the filtered ones, since a decoder predicts from rows it
      // has already restored.
      previous.assign(samples, at, rowBytes);
    }
  }
  return pdf::Deflate(rows);
}

namespace {

std::string Box(const double* v, size_t n) {
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%g", i ? " " : "", v[i]);
    s += buf;
  }
  return s + "]";
}

}  // namespace

void WritePicturePdf(const std::string& path, const std::vector<PicturePage>& pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper doc(pdf);
  QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
  for (const PicturePage& p : pages) {
    QPDFObjectHandle image = pdf.newStream();
    image.replaceStreamData(p.data, QPDFObjectHandle::newName(p.filter),
                            p.decodeParms.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::parse(p.decodeParms));
    char size[64];
    std::snprintf(size, sizeof size, "/Width %d /Height %d", p.width, p.height);
    QPDFObjectHandle imageDict = QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image " + std::string(size) +
                                                         " /ColorSpace " + p.colourSpace +
                                                         " /BitsPerComponent 8 " + p.extraImageKeys + " >>");
    // Copied key by key rather than replacing the dictionary, so that /Filter and /DecodeParms
    // from replaceStreamData stay in it.
    for (const std::string& key : imageDict.getKeys()) image.getDict().replaceKey(key, imageDict.getKey(key));
    if (!p.softMask.empty()) {
      QPDFObjectHandle mask = pdf.newStream();
      mask.replaceStreamData(p.softMask, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
      mask.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      mask.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      mask.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(p.width));
      mask.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(p.height));
      mask.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
      mask.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      image.getDict().replaceKey("/SMask", mask);
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/Contents", pdf.newStream(p.content));
    if (!p.cropBox.empty()) page.replaceKey("/CropBox", QPDFObjectHandle::parse(Box(p.cropBox.data(), 4)));
    // A copied QPDFObjectHandle refers to the same object, so the keys set through `holder` land
    // in `page`.
    QPDFObjectHandle holder = page;
    holder.replaceKey("/MediaBox", QPDFObjectHandle::parse(Box(p.mediaBox, 4)));
    holder.replaceKey("/Resources", resources);
    if (p.hasRotate) holder.replaceKey("/Rotate", QPDFObjectHandle::newInteger(p.rotate));
    if (p.annotated) {
      // The black square's 90 by 90 box matches the annotation's /Rect, 10 to 100 both ways, so it
      // is drawn unscaled.
      QPDFObjectHandle look = pdf.newStream("0 g 0 0 90 90 re f");
      look.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      look.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      look.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 90 90]"));
      QPDFObjectHandle annot = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square /Rect [10 10 100 100] >>");
      QPDFObjectHandle appearance = QPDFObjectHandle::newDictionary();
      appearance.replaceKey("/N", look);
      annot.replaceKey("/AP", appearance);
      page.replaceKey("/Annots", QPDFObjectHandle::newArray({pdf.makeIndirectObject(annot)}));
    }
    doc.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  }
  // Inherited keys move to the page tree once every page is in it (adding a
  // page pushes the tree's keys down to the pages).
  std::vector<QPDFPageObjectHelper> added = doc.getAllPages();
  // Pages were appended in order to an empty document, so added[i] belongs to pages[i]. The tree
  // holds one value per key: with several inherited pages the last one's value stands for all of
  // them, and a page without its own /Rotate takes the tree's too.
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].inherited) continue;
    QPDFObjectHandle page = added[i].getObjectHandle();
    for (const char* key : {"/MediaBox", "/Resources", "/Rotate"}) {
      if (!page.hasKey(key)) continue;
      tree.replaceKey(key, page.getKey(key));
      page.removeKey(key);
    }
  }
  QPDFWriter writer(pdf, path.c_str());
  // A fixed /ID instead of a fresh one for each file written.
  writer.setStaticID(true);
  writer.write();
}

}  // namespace quarvel::testing
