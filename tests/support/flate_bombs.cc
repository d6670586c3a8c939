#include "support/flate_bombs.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <vector>

#include "pdf/qpdf_util.h"

namespace quarvel::testing {
namespace {

QPDFObjectHandle FlateStream(QPDF& q, const std::string& deflated) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&q);
  s.replaceStreamData(deflated, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  return s;
}

void AddA4Page(QPDF& q, QPDFObjectHandle contents, QPDFObjectHandle resources) {
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
  page.replaceKey("/Contents", contents);
  page.replaceKey("/Resources", resources);
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
}

void Save(QPDF& q, const std::string& path) {
  QPDFWriter w(q, path.c_str());
  w.setCompressStreams(false);  // the bombs are compressed already
  w.setDecodeLevel(qpdf_dl_none);
  w.write();
}

}  // namespace

std::string DeflatedZeros(int64_t bytes) {
  std::string out;
  Pl_String sink("deflated zeros", nullptr, out);
  Pl_Flate deflate("deflate zeros", &sink, Pl_Flate::a_deflate);
  const std::vector<unsigned char> zeros(1 << 20, 0);
  for (int64_t left = bytes; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
    deflate.write(zeros.data(), n);
    left -= static_cast<int64_t>(n);
  }
  deflate.finish();
  return out;
}

void WriteContentBomb(const std::string& path, int64_t streamBytes, int copies) {
  auto q = pdf::NewQpdf();
  QPDFObjectHandle zeros = q->makeIndirectObject(FlateStream(*q, DeflatedZeros(streamBytes)));
  QPDFObjectHandle square = q->makeIndirectObject(QPDFObjectHandle::newStream(q.get(), "1 0 0 rg 100 100 200 200 re f\n"));
  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  for (int i = 0; i < copies; ++i) contents.appendItem(zeros);
  contents.appendItem(square);
  AddA4Page(*q, contents, QPDFObjectHandle::newDictionary());
  Save(*q, path);
}

void WritePictureBomb(const std::string& path, int width, int height, double drawnPt) {
  auto q = pdf::NewQpdf();
  QPDFObjectHandle image =
      q->makeIndirectObject(FlateStream(*q, DeflatedZeros(static_cast<int64_t>(width) * height)));
  QPDFObjectHandle d = image.getDict();
  d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  d.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
  d.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
  d.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /XObject << >> >>");
  resources.getKey("/XObject").replaceKey("/Im0", image);
  const std::string n = std::to_string(drawnPt);
  const std::string draw = "q " + n + " 0 0 " + n + " 20 20 cm /Im0 Do Q\n";
  AddA4Page(*q, q->makeIndirectObject(QPDFObjectHandle::newStream(q.get(), draw)), resources);
  Save(*q, path);
}

}  // namespace quarvel::testing
