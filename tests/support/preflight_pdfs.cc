/*
 * Builds PDFs whose pages differ in where their marks come from, or whose content is small when
 * stored and very large when decoded. WriteSourcePages turns each entry into a page dictionary,
 * its resources and its contents, and appends the pages in the given order. Large contents come
 * from Deflated, which compresses a repeated text piece by piece, and FlateStream stores those
 * bytes as they are. The writer then preserves the streams, so neither building nor saving needs
 * the decoded size in memory.
 */
#include "support/preflight_pdfs.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <memory>

namespace quarvel::testing {
namespace {

// The 210 x 297 mm page in points: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89.
constexpr double kW = 595.28, kH = 841.89;
// Content, form, annotation and undecodable pages share this mark, so they differ in how it
// reaches the page, not in what is painted.
const std::string kFill = "0.2 0.4 0.7 rg 20 20 400 600 re f\n";

QPDFObjectHandle Name(const char* n) { return QPDFObjectHandle::newName(n); }

// `bytes` bytes of `repeated`, deflated as they are made (never held whole),
// at the fastest level: hundreds of megabytes take a second.
std::string Deflated(int64_t bytes, const std::string& repeated) {
  // The level is a static setting of Pl_Flate, shared by the whole process. The destructor puts it
  // back even when a write throws, so later streams are not affected.
  struct FastLevel {
    FastLevel() { Pl_Flate::setCompressionLevel(1); }
    ~FastLevel() { Pl_Flate::setCompressionLevel(-1); }  // zlib's default again
  } fast;
  Pl_Buffer out("deflated");
  Pl_Flate deflate("deflate", &out, Pl_Flate::a_deflate);
  // Whole repetitions up to at least 1 MiB, so `repeated` must not be empty or the loop would not
  // end. With a text of 14 bytes, 74899 copies make 1048586 bytes.
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += repeated;
  for (int64_t left = bytes; left > 0;) {
    // The last piece is cut to what is left, if need be in the middle of a repetition: 2500000
    // bytes of "\n" go out as 1048576, 1048576 and 402848.
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
    deflate.write(reinterpret_cast<const unsigned char*>(chunk.data()), n);
    left -= static_cast<int64_t>(n);
  }
  // Flushes the compressor into `out`; the buffer cannot be taken before this. getBuffer then
  // hands over ownership, hence the unique_ptr.
  deflate.finish();
  std::unique_ptr<Buffer> b(out.getBuffer());
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

QPDFObjectHandle FlateStream(QPDF& q, const std::string& deflated) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&q);
  s.replaceStreamData(deflated, Name("/FlateDecode"), QPDFObjectHandle::newNull());
  return s;
}

// The dictionary handle refers to the stream's own dictionary, so these keys land in the form.
// Empty resources suffice because the contents used here name none.
QPDFObjectHandle Form(QPDF& q, QPDFObjectHandle stream) {
  QPDFObjectHandle d = stream.getDict();
  d.replaceKey("/Type", Name("/XObject"));
  d.replaceKey("/Subtype", Name("/Form"));
  d.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, kW, kH)));
  d.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  return q.makeIndirectObject(stream);
}

}  // namespace

void WriteSourcePages(const std::string& path, const std::vector<SourcePage>& pages) {
  QPDF q;
  q.emptyPDF();
  QPDFPageDocumentHelper helper(q);
  for (const SourcePage& p : pages) {
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", Name("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, kW, kH)));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle contents;
    const Unpacking& u = p.unpacking;
    // A size above 0 takes precedence over `marks`, which is then not looked at.
    if (u.unpacked > 0) {
      const int parts = std::max(1, u.parts);
      // The division drops the remainder: 10 bytes over 3 parts give 3 bytes each, 9 in total. The
      // max above keeps a count of 0 from dividing by zero.
      const std::string part = Deflated(u.unpacked / parts, u.repeated);
      if (u.inForm) {
        xobjects.replaceKey("/Fx", Form(q, FlateStream(q, part)));
        contents = QPDFObjectHandle::newStream(&q, std::string("/Fx Do\n"));
      } else if (parts == 1) {
        contents = FlateStream(q, part);
      } else {
        contents = QPDFObjectHandle::newArray();
        for (int i = 0; i < parts; ++i) contents.appendItem(FlateStream(q, part));
      }
    } else {
      std::string content;
      if (p.marks == Marks::kContent) content = kFill;
      if (p.marks == Marks::kForm) {
        xobjects.replaceKey("/Fx", Form(q, QPDFObjectHandle::newStream(&q, kFill)));
        content = "q /Fx Do Q\n";
      }
      if (p.marks == Marks::kAnnotationOnly || p.marks == Marks::kScreenAnnotationOnly) {
        QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
        annot.replaceKey("/Type", Name("/Annot"));
        annot.replaceKey("/Subtype", Name("/Stamp"));
        annot.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, kW, kH)));
        const bool printed = p.marks == Marks::kAnnotationOnly;
        // 4 is the annotation's Print flag; with 0 the stamp has an appearance but is not meant
        // for paper.
        annot.replaceKey("/F", QPDFObjectHandle::newInteger(printed ? 4 : 0));
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        ap.replaceKey("/N", Form(q, QPDFObjectHandle::newStream(&q, kFill)));
        annot.replaceKey("/AP", ap);
        QPDFObjectHandle annots = QPDFObjectHandle::newArray();
        annots.appendItem(q.makeIndirectObject(annot));
        page.replaceKey("/Annots", annots);
      }
      // The text is still empty for the annotation, undecodable and unmarked pages; the
      // undecodable one gets its data just below.
      contents = QPDFObjectHandle::newStream(&q, content);
      if (p.marks == Marks::kUndecodable) {
        QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(7));
        // Bytes after the compressed data, as a damaged file carries: poppler
        // stops at the data's end, qpdf's undecoded copy keeps them.
        contents.replaceStreamData(Deflated(static_cast<int64_t>(kFill.size()), kFill) + "\n0 0 1 1 re f\n",
                                   Name("/FlateDecode"), parms);
      }
    }
    if (!xobjects.getKeys().empty()) resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  // Preserving the streams also keeps the unknown predictor and the stray bytes of an undecodable
  // page as they were put in.
  QPDFWriter writer(q, path.c_str());
  // Written as made: decoding the large streams again would take their size.
  writer.setStreamDataMode(qpdf_s_preserve);
  writer.write();
}

}  // namespace quarvel::testing
