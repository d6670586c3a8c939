// Writes a large source PDF for the cover benchmark: PAGES pages of 216 x 303
// mm, each a solid colour with a picture of its own, in one of three kinds:
//   raw    a SIZE x SIZE RGB noise picture, uncompressed (about
//          PAGES * SIZE * SIZE * 3 bytes);
//   flate  a 1500 x 2100 RGB picture of colour blocks with a sprinkle of
//          noise, Flate-compressed (about 0.5 MB a page, so 600 pages make
//          about 297 MB), as scanned or photographed artwork arrives;
//   book   a 600 x 840 picture of the same kind in the upper half and lines
//          of text (a title, a subtitle, a publisher, a paragraph) below it
//          in a font shared by all pages (about 0.1 MB a page), as a book's
//          cover pages arrive.
// The file has a classic cross-reference table.
//
// Usage: make_source OUT.pdf [PAGES=600] [SIZE=400] [KIND=raw|flate|book]
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

struct Picture {
  std::string data;
  int width = 0, height = 0;
  bool flate = false;
};

Picture NoisePicture(std::mt19937& rng, int size) {
  Picture p{std::string(static_cast<size_t>(size) * size * 3, '\0'), size, size, false};
  for (auto& c : p.data) c = static_cast<char>(rng() & 0xff);
  return p;
}

// Blocks of 100 x 100 pixels in colours that depend on the page, with about
// 0.85 % of the bytes of every row replaced by noise.
Picture BlockPicture(std::mt19937& rng, int page, int w = 1500, int h = 2100) {
  const int rowBytes = w * 3;
  std::string px(static_cast<size_t>(rowBytes) * h, '\0');
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<unsigned char*>(&px[static_cast<size_t>(y) * rowBytes]);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<unsigned char>((x / 100) * 16 + page);
      row[3 * x + 1] = static_cast<unsigned char>((y / 100) * 12);
      row[3 * x + 2] = static_cast<unsigned char>((x / 100 + y / 100) * 37 + 3 * page);
    }
    for (int i = 0; i < rowBytes * 85 / 10000; ++i) {
      row[rng() % rowBytes] = static_cast<unsigned char>(rng() & 0xff);
    }
  }
  uLongf size = compressBound(px.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(px.data()), px.size(), 1) != Z_OK) {
    std::fprintf(stderr, "compression failed\n");
    std::exit(1);
  }
  out.resize(size);
  return Picture{std::move(out), w, h, true};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.pdf [PAGES] [SIZE] [raw|flate|book]\n", argv[0]);
    return 2;
  }
  const int pages = argc > 2 ? std::atoi(argv[2]) : 600;
  const int size = argc > 3 ? std::atoi(argv[3]) : 400;
  const bool book = argc > 4 && std::strcmp(argv[4], "book") == 0;
  const bool flate = book || (argc > 4 && std::strcmp(argv[4], "flate") == 0);
  const double k = 2.8346456693, w = 216 * k, h = 303 * k;
  std::mt19937 rng(42);

  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  QPDFObjectHandle font = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  for (int i = 0; i < pages; ++i) {
    Picture pic = book ? BlockPicture(rng, i, 600, 840)
                       : flate ? BlockPicture(rng, i) : NoisePicture(rng, size);
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q);
    image.replaceStreamData(pic.data,
                            pic.flate ? QPDFObjectHandle::newName("/FlateDecode")
                                      : QPDFObjectHandle::newNull(),
                            QPDFObjectHandle::newNull());
    QPDFObjectHandle idict = image.getDict();
    idict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    idict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    idict.replaceKey("/Width", QPDFObjectHandle::newInteger(pic.width));
    idict.replaceKey("/Height", QPDFObjectHandle::newInteger(pic.height));
    idict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    idict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

    // A flate picture covers the whole page; a noise picture sits in the
    // middle; a book's picture fills the upper half above its text.
    const double pw = book ? w * 0.7 : flate ? w : 300, ph = book ? pw * 1.4 : flate ? h : 300;
    const double py = book ? h - ph - 60 : (h - ph) / 2;
    char content[2048];
    int used = std::snprintf(
        content, sizeof content,
        "%.3f %.3f %.3f rg 0 0 %.4f %.4f re f q %.4f 0 0 %.4f %.4f %.4f cm /Im Do Q\n",
        (i % 3 == 0) ? 0.9 : 0.1, (i % 3 == 1) ? 0.8 : 0.2, (i % 3 == 2) ? 0.9 : 0.1, w, h, pw,
        ph, (w - pw) / 2, py);
    if (book) {
      std::snprintf(content + used, sizeof content - used,
                    "0 0 0 rg BT /F1 28 Tf 60 %.1f Td (Collected Essays, Volume %d) Tj "
                    "/F1 16 Tf 0 -30 Td (Notes on printing and binding, part %d) Tj "
                    "/F1 11 Tf 0 -40 Td (The pages of this volume were set in one face and) Tj "
                    "0 -14 Td (printed on one paper; the cover carries its title and spine.) Tj "
                    "0 -30 Td (Quarvel Press %d) Tj ET\n",
                    py - 50, i + 1, i % 7 + 1, 2000 + i % 27);
    }
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    if (book) {
      QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
      fonts.replaceKey("/F1", font);
      resources.replaceKey("/Font", fonts);
    }
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox",
                    QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h)));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(q, argv[1]);
  writer.setCompressStreams(false);
  writer.setDecodeLevel(qpdf_dl_none);
  writer.write();
  return 0;
}
