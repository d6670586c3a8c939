#include "support/flate_bombs.h"

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <fstream>
#include <vector>

#include "pdf/qpdf_util.h"
#include "support/picture_pdfs.h"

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

std::string DeflatedZeros(int64_t bytes, const std::string& prefix) {
  std::string out;
  Pl_String sink("deflated zeros", nullptr, out);
  Pl_Flate deflate("deflate zeros", &sink, Pl_Flate::a_deflate);
  deflate.write(reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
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
  PicturePage page;
  page.mediaBox[2] = 595;
  page.mediaBox[3] = 842;
  const std::string n = std::to_string(drawnPt);
  page.content = "q " + n + " 0 0 " + n + " 20 20 cm /Im0 Do Q";
  page.data = DeflatedZeros(static_cast<int64_t>(width) * height);
  page.filter = "/FlateDecode";
  page.width = width;
  page.height = height;
  page.colourSpace = "/DeviceGray";
  WritePicturePdf(path, {page});
}

void WriteObjectStreamBomb(const std::string& path, int64_t padding) {
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R >>"};
  std::string offsets, body;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
    body += objects[i] + "\n";
  }
  const std::string packed = DeflatedZeros(padding, offsets + body);
  const std::string content = "1 0 0 rg 100 100 200 200 re f";
  std::string pdf = "%PDF-1.7\n";
  const size_t at4 = pdf.size();
  pdf += "4 0 obj\n<< /Type /ObjStm /N 3 /First " + std::to_string(offsets.size()) + " /Length " +
         std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream\nendobj\n";
  const size_t at5 = pdf.size();
  pdf += "5 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
         "\nendstream\nendobj\n";
  const size_t at6 = pdf.size();
  // Rows of the cross-reference stream: type (1 byte), field 2 (4), field 3 (2).
  std::string rows;
  auto row = [&rows](int type, uint32_t a, uint16_t b) {
    rows += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((a >> shift) & 0xff);
    rows += static_cast<char>(b >> 8);
    rows += static_cast<char>(b & 0xff);
  };
  row(0, 0, 65535);
  for (uint16_t i = 0; i < 3; ++i) row(2, 4, i);
  row(1, static_cast<uint32_t>(at4), 0);
  row(1, static_cast<uint32_t>(at5), 0);
  row(1, static_cast<uint32_t>(at6), 0);
  pdf += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) +
         " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(at6) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

}  // namespace quarvel::testing
