// Writes a large source PDF for the cover benchmark: PAGES pages of 216 x 303
// mm, each a solid colour with a noise image of SIZE x SIZE RGB pixels
// (uncompressed, so the file is about PAGES * SIZE * SIZE * 3 bytes).
//
// Usage: make_source OUT.pdf [PAGES=600] [SIZE=400]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.pdf [PAGES] [SIZE]\n", argv[0]);
    return 2;
  }
  const int pages = argc > 2 ? std::atoi(argv[2]) : 600;
  const int size = argc > 3 ? std::atoi(argv[3]) : 400;
  const double k = 2.8346456693, w = 216 * k, h = 303 * k;
  std::mt19937 rng(42);

  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  for (int i = 0; i < pages; ++i) {
    std::string pixels(static_cast<size_t>(size) * size * 3, '\0');
    for (auto& c : pixels) c = static_cast<char>(rng() & 0xff);
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, pixels);
    QPDFObjectHandle idict = image.getDict();
    idict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    idict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    idict.replaceKey("/Width", QPDFObjectHandle::newInteger(size));
    idict.replaceKey("/Height", QPDFObjectHandle::newInteger(size));
    idict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    idict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

    char content[256];
    std::snprintf(content, sizeof content,
                  "%.3f %.3f %.3f rg 0 0 %.4f %.4f re f q 300 0 0 300 %.4f %.4f cm /Im Do Q\n",
                  (i % 3 == 0) ? 0.9 : 0.1, (i % 3 == 1) ? 0.8 : 0.2, (i % 3 == 2) ? 0.9 : 0.1,
                  w, h, (w - 300) / 2, (h - 300) / 2);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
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
  writer.write();
  return 0;
}
