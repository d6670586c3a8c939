// PDF/X-4 covers: requests with `pdfx: "x4"` give files that the checker
// (support/pdfx_checker.h) finds keeping every rule, whatever the sheet; the
// checker itself finds each broken rule; sources that cannot go into a
// PDF/X file still give a cover, without the identification and with a
// notice; the press profile is the user's choice or the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "app/app.h"
#include "core/files.h"
#include "core/paths.h"
#include "cover/sheet_layout.h"
#include "pdf/icc_profile.h"
#include "support/cover_fixtures.h"
#include "support/pdf_fixtures.h"
#include "support/pdfx_checker.h"
#include "support/print_sources.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::Pdfx4Problems;
using testing::ProblemText;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TempDirOverride;

// Returns the document with its owner, because object handles taken from it are usable only while
// the QPDF lives; callers keep the pointer as long as they use its objects. A file that cannot be
// read throws, which ends the calling test as failed.
std::unique_ptr<QPDF> Open(const std::string& path) {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->processFile(path.c_str());
  return q;
}

// qpdf reads objects from the input when they are needed, so path must not be the file q was
// opened from.
void Save(QPDF& q, const std::string& path) {
  QPDFWriter w(q, path.c_str());
  w.write();
}

// Builds a stream in q from raw, unfiltered data and copies the keys of the dictionary text into
// it; the writer adds the length. The text is parsed without a document, so it cannot hold
// indirect references: callers add links to other objects with replaceKey afterwards.
QPDFObjectHandle Stream(QPDF& q, const std::string& data, const std::string& dict) {
  QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, data);
  for (auto [k, v] : QPDFObjectHandle::parse(dict).ditems()) s.getDict().replaceKey(k, v);
  return s;
}

// A 216 x 303 mm source page as print artwork often is: an RGB fill, a form
// that draws another form with its own resources and an RGB picture, in a
// transparency group declared in DeviceRGB; with `font`, a line of text in
// a font the file does not carry.
void WriteLayeredSource(const std::string& path, bool font) {
  QPDF q;
  q.emptyPDF();
  // The data has no filter, so its size must match the dictionary: 4 rows of 4 pixels with 3
  // one-byte components are 48 bytes.
  QPDFObjectHandle image = Stream(q, std::string(4 * 4 * 3, '\x80'),
                                  "<< /Type /XObject /Subtype /Image /Width 4 /Height 4 "
                                  "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>");
  // The fill covers 100 x 100 units and the picture, a unit square scaled by 100, is drawn over
  // the same area. /Im1 is looked up in this form's own resources, so a cover maker that handles
  // only the page's resources would miss this RGB.
  QPDFObjectHandle inner = Stream(q, "0.1 0.6 0.2 rg 0 0 100 100 re f q 100 0 0 100 0 0 cm /Im1 Do Q",
                                  "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] >>");
  QPDFObjectHandle innerRes = QPDFObjectHandle::parse("<< /XObject << >> >>");
  // getKey gives a handle to the same dictionary, so replaceKey changes innerRes itself. The
  // stream is an indirect object and is stored as a reference.
  innerRes.getKey("/XObject").replaceKey("/Im1", image);
  inner.getDict().replaceKey("/Resources", innerRes);
  // Doubled and moved by 50, the inner form's square of 100 units lands from 50 to 250 on both
  // axes, within the form's box.
  QPDFObjectHandle outer = Stream(q, "q 2 0 0 2 50 50 cm /Fx2 Do Q",
                                  "<< /Type /XObject /Subtype /Form /BBox [0 0 612 859] "
                                  "/Group << /S /Transparency /CS /DeviceRGB >> >>");
  QPDFObjectHandle outerRes = QPDFObjectHandle::parse("<< /XObject << >> >>");
  outerRes.getKey("/XObject").replaceKey("/Fx2", inner);
  outer.getDict().replaceKey("/Resources", outerRes);

  // The fill is a little larger than the media box (612.3 against 612.283, 858.9 against 858.898),
  // so no unpainted edge is left by rounding.
  std::string content = "0.9 0.2 0.1 rg 0 0 612.3 858.9 re f /Fx1 Do\n";
  QPDFObjectHandle res = QPDFObjectHandle::parse("<< /XObject << >> >>");
  res.getKey("/XObject").replaceKey("/Fx1", outer);
  if (font) {
    // The font dictionary has neither a descriptor nor a font program. Its BaseFont name is what
    // the notice in the test of unsuitable sources must quote.
    content += "BT /F1 24 Tf 0 0 0 rg 100 700 Td (Hello) Tj ET\n";
    res.replaceKey("/Font", QPDFObjectHandle::parse(
                                "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"));
  }
  // Points from millimetres: 216 x 72 / 25.4 = 612.283 and 303 x 72 / 25.4 = 858.898.
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 612.283 858.898] >>"));
  page.replaceKey("/Resources", res);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  Save(q, path);
}

// Works on its own copy of the request and leaves PdfxProfile as it came, so the choice of profile
// stays with the caller.
CoverParams Pdfx(CoverParams p) {
  p.Pdfx = "x4";
  return p;
}

// A key that is absent and one whose value is not a string give the same fallback, so a caller
// cannot tell the two apart.
std::string InfoString(const std::string& path, const char* key) {
  auto q = Open(path);
  QPDFObjectHandle v = q->getTrailer().getKey("/Info").getKey(key);
  return v.isString() ? v.getUTF8Value() : "";
}

// Every file a request gives (one, or one per set of an upload made set by
// set) keeps the PDF/X-4 rules, is titled with its own name and renders.
TEST(PdfxCover, RequestsOfEveryKindMadeAsPdfx4KeepTheRules) {
  struct Case {
    const char* name;
    // A function and not a ready request, because the source paths exist only after the loop has
    // made the case's scratch directory. Both paths are passed to every case, which uses what it
    // needs.
    std::function<CoverParams(const std::string& example, const std::string& layered)> request;
    std::vector<std::string> files;  // the names written beside the sources
  };
  const Case cases[] = {
      {"worked example with crop marks",
       [](const std::string& ex, const std::string&) { return testing::WorkedExampleRequest(ex); },
       {"book_(10mm)_표지.pdf"}},
      {"on paper with marks and turned faces",
       [](const std::string& ex, const std::string&) {
         CoverParams p = testing::WorkedExampleRequest(ex);
         // The paper is 15 mm higher than the 470 x 315 mm that PaperFit accepts for the same
         // example with marks and these margins, so the refusal of covers too large for their
         // paper does not get in the way here.
         p.UsePaperSize = true;
         p.PaperWidth = 470;
         p.PaperHeight = 330;
         p.TopMargin = 3;
         p.RightMargin = 5;
         p.Rotate1 = 180;
         return p;
       },
       {"book_(10mm)_표지.pdf"}},
      {"layered artwork, RGB picture and a barcode",
       [](const std::string&, const std::string& layered) {
         CoverParams p = testing::FrontAndBackRequest(testing::PageItem(layered, "1"));
         p.Barcodes.resize(1);
         p.Barcodes[0].Isbn = "979-11-6224-027-4";
         p.Barcodes[0].Addon = "03810";
         return p;
       },
       {"art_(10mm)_표지.pdf"}},
      {"a typeset spine",
       [](const std::string&, const std::string& layered) {
         CoverParams p = testing::FrontAndBackRequest(testing::PageItem(layered, "1"));
         p.CoverPages[0].AutoTitle = "책등 제목";
         p.CoverPages[0].AutoOrganization = "출판사";
         return p;
       },
       {"art_(10mm)_표지.pdf"}},
      {"a print tool's source: a hidden layer, a printed stamp, transparency",
       [](const std::string&, const std::string& layered) {
         // Cutting the path at its last slash gives the case's scratch directory. The source must
         // be written there, since the loop looks for the cover beside it, named after it:
         // tool.pdf gives tool_(10mm)_표지.pdf.
         const std::string dir = layered.substr(0, layered.rfind('/'));
         testing::PrintSource src;
         src.width = 612.283;
         src.height = 858.898;
         src.layers.push_back({});
         src.layers[0].viewOn = false;
         src.annotations.push_back({});
         src.transparency = testing::PrintSource::Transparency::kGroup;
         src.header = "1.7";
         testing::WritePrintSource(dir + "/tool.pdf", src);
         return testing::FrontAndBackRequest(testing::PageItem(dir + "/tool.pdf", "1"));
       },
       {"tool_(10mm)_표지.pdf"}},
      {"upload mode, one file per set",
       [](const std::string& ex, const std::string& layered) {
         CoverParams p = testing::WorkedExampleRequest(ex);
         CoverParams second = testing::FrontAndBackRequest(testing::PageItem(layered, "1"));
         // The page list holds the sets one after another, so appending the second request's pages
         // adds a second set. Each file takes the name of its own set's source, hence book for set
         // 1 and art for set 2.
         p.CoverPages.insert(p.CoverPages.end(), second.CoverPages.begin(), second.CoverPages.end());
         p.UploadMode = true;
         p.UploadFilePerSet = true;
         return p;
       },
       {"book_세트1_표지.pdf", "art_세트2_표지.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case: the first two cases write the same file name, and a cover left from the
    // first would otherwise pass for the second's.
    ScratchDir dir;
    TempDirOverride tmp;
    const std::string example = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
    const std::string layered = dir.File("art.pdf");
    WriteLayeredSource(layered, false);
    App app(AppOptions{dir.File("quarvel.cfg")});
    auto made = app.makeCoverInternal(false, Pdfx(c.request(example, layered)));
    ASSERT_TRUE(made.ok()) << made.error().message();
    // The call returns a single string even when an upload writes several files, so the covers are
    // found by their expected names and not through the result.
    for (const std::string& name : c.files) {
      SCOPED_TRACE(name);
      const std::string file = dir.File(name);
      ASSERT_TRUE(IsRegularFile(file));
      const auto problems = Pdfx4Problems(file);
      EXPECT_TRUE(problems.empty()) << ProblemText(problems);
      // The title is the whole file name with its extension, and in an upload made set by set it
      // differs from file to file.
      EXPECT_EQ(InfoString(file, "/Title"), name);
    }
  }
}

// The checker is only worth its silence if it speaks: each rule broken in
// a good cover is found.
TEST(PdfxCover, CheckerFindsEachBrokenRule) {
  ScratchDir dir;
  const std::string example = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  auto made = CreateCover(Pdfx(testing::WorkedExampleRequest(example)));
  ASSERT_TRUE(made.ok()) << made.error().message();
  // The unspoilt cover must give no problem at all; otherwise a text found below could come from
  // the cover itself and not from what the case broke.
  ASSERT_EQ(Pdfx4Problems(*made), std::vector<std::string>{});

  // Reaches the form through its resource name /T1 on the first page, so a change of the names
  // given when sheets are composed must be followed here. The handle refers to the object in q, so
  // edits through it end up in the written file.
  auto firstForm = [](QPDF& q) {
    QPDFObjectHandle page = QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle();
    return page.getKey("/Resources").getKey("/XObject").getKey("/T1");
  };
  struct Case {
    const char* name;
    std::function<void(QPDF&)> spoil;
    const char* found;  // part of the problem the checker must give
  };
  const Case cases[] = {
      {"no output intent", [](QPDF& q) { q.getRoot().removeKey("/OutputIntents"); },
       "output intent"},
      {"an RGB profile as the press",
       [](QPDF& q) {
         QPDFObjectHandle p = q.getRoot().getKey("/OutputIntents").getArrayItem(0).getKey(
             "/DestOutputProfile");
         // The new bytes are not compressed, so the filter and its parameters are set to null,
         // which removes the old ones. The other dictionary keys stay as they were; N is therefore
         // set separately, to the 3 components of an RGB profile.
         p.replaceStreamData(ReadFile(pdf::kSrgbProfile).value(), QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
         p.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
       },
       "N is not 4"},
      {"no version in Info",
       [](QPDF& q) { q.getTrailer().getKey("/Info").removeKey("/GTS_PDFXVersion"); },
       "GTS_PDFXVersion"},
      {"no XMP", [](QPDF& q) { q.getRoot().removeKey("/Metadata"); }, "XMP"},
      {"Trapped unknown",
       [](QPDF& q) {
         // Unknown is a legal value in ordinary PDF files, but PDF/X asks for True or False.
         q.getTrailer().getKey("/Info").replaceKey("/Trapped", QPDFObjectHandle::newName("/Unknown"));
       },
       "Trapped"},
      {"no trim box",
       [](QPDF& q) { QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().removeKey("/TrimBox"); },
       "TrimBox"},
      {"RGB untagged",
       [&](QPDF& q) { firstForm(q).getDict().getKey("/Resources").getKey("/ColorSpace").removeKey("/DefaultRGB"); },
       "DeviceRGB without a DefaultRGB"},
      {"a font without its program",
       [&](QPDF& q) {
         // The font is only listed in the form's resources and no content draws with it, so the
         // checker has to go through the resources to find it.
         firstForm(q).getDict().getKey("/Resources").replaceKey(
             "/Font", QPDFObjectHandle::parse("<< /F9 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >>"));
       },
       "font not embedded"},
      {"a layer configuration without a name",
       [](QPDF& q) {
         q.getRoot().replaceKey("/OCProperties", QPDFObjectHandle::parse("<< /OCGs [] /D << /Order [] >> >>"));
       },
       "without a Name"},
      {"encrypted",
       [](QPDF&) {},  // written with a password below
       "encrypted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from the good cover, so faults do not add up. q must live until the
    // writer is done, as it still reads from that file.
    auto q = Open(*made);
    c.spoil(*q);
    const std::string spoilt = dir.File("spoilt.pdf");
    QPDFWriter w(*q, spoilt.c_str());
    // Encryption belongs to the writer and not to the document, so the spoil function has nothing
    // to do and the case is recognised by its found text. Changing that text in the table without
    // changing it here would leave the file unencrypted.
    if (std::string(c.found) == "encrypted") {
      w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    }
    w.write();
    const std::string text = ProblemText(Pdfx4Problems(spoilt));
    // Looks for a part of the joined problems, so a case may break a second rule as well without
    // failing.
    EXPECT_NE(text.find(c.found), std::string::npos) << text;
  }
}

// A source that a PDF/X file cannot be made from still gives its cover,
// without the identification and with a notice naming why; the same
// artwork without the fault is a PDF/X-4 cover, told nothing.
TEST(PdfxCover, SourcesThatCannotBePdfxGiveACoverWithoutIdentificationAndANotice) {
  struct Case {
    const char* name;
    bool font;
    bool restricted;   // encrypted, changes not allowed
    const char* told;  // part of the notice; nullptr: PDF/X-4, no notice
  };
  // The names matter: a row is encrypted only if its name begins with "encrypted", and restricted
  // has no effect on the others. The row that allows changes shows that encryption alone does not
  // cost a cover its identification.
  const Case cases[] = {
      {"a font not embedded", true, false, "글꼴(Helvetica)"},
      {"encrypted, changes not allowed", false, true, "변경이 제한된 암호화 원본"},
      {"encrypted, changes allowed", false, false, nullptr},
      {"clean", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string plain = dir.File("plain.pdf"), src = dir.File("art.pdf");
    WriteLayeredSource(plain, c.font);
    {
      // The inner scope ends the writer and the document before CreateCover reads src, so the file
      // is complete and closed by then. Rows without encryption are written through here too, as
      // src must exist for each.
      auto q = Open(plain);
      QPDFWriter w(*q, src.c_str());
      if (std::string(c.name).rfind("encrypted", 0) == 0) {
        // allow_modify_other false: the owner forbids changes.
        w.setR6EncryptionParameters("", "owner", true, true, true, true, true, !c.restricted,
                                    qpdf_r3p_full, true);
      }
      w.write();
    }
    std::vector<std::string> notices;
    // The callback holds a reference to notices, which therefore has to be declared before the
    // watch and outlive the call.
    const CoverWatch watch = CoverWatch().withNotices([&](const std::string& t) { notices.push_back(t); });
    auto made = CreateCover(Pdfx(testing::FrontAndBackRequest(testing::PageItem(src, "1"))), watch);
    ASSERT_TRUE(made.ok()) << made.error().message();
    if (!c.told) {
      EXPECT_TRUE(notices.empty());
      EXPECT_EQ(InfoString(*made, "/GTS_PDFXVersion"), "PDF/X-4");
      const auto problems = Pdfx4Problems(*made);
      EXPECT_TRUE(problems.empty()) << ProblemText(problems);
      continue;
    }
    // One notice and no more; it has to stop here on failure because the next lines index the
    // list.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.told), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("PDF/X-4 표시 없이"), std::string::npos) << notices[0];
    auto q = Open(*made);
    // Both places that identify the file are checked, the catalog's output intent and the version
    // in Info, so a cover with only one of them removed fails.
    EXPECT_FALSE(q->getRoot().hasKey("/OutputIntents"));
    EXPECT_EQ(InfoString(*made, "/GTS_PDFXVersion"), "");
  }
}

// Each row sets the kind and the profile on the same request. A made cover must carry exactly the
// expected profile bytes, and a refused one must leave no file behind.
TEST(PdfxCover, PressProfileIsTheUsersChoiceOrTheDefault) {
  ScratchDir dir;
  const std::string example = testing::WriteWorkedExampleSource(dir.File("book.pdf"));
  // A press profile of the user's: the default's bytes under another name.
  std::string press = ReadFile(pdf::kDefaultCmykProfile).value();
  // Four bytes are overwritten in place, so the length and the offsets of the profile's tags still
  // hold, while the content differs from the default's and the comparison below can tell which of
  // the two was used.
  press.replace(press.find("acsp") + 8, 4, "QRVL");  // the header's platform field
  ASSERT_TRUE(WriteFileWhole(dir.File("press.icc"), press).ok());
  // At 400 bytes the file is longer than the 128-byte ICC header, so it is wrong by its content
  // and not by being cut short.
  ASSERT_TRUE(WriteFileWhole(dir.File("notes.icc"), std::string(400, 'x')).ok());
  struct Case {
    const char* name;
    std::string pdfx, profile;
    std::string wantBytes;  // the output intent's profile, when made
    const char* error;      // part of the error, when refused
  };
  const Case cases[] = {
      {"default", "x4", "", ReadFile(pdf::kDefaultCmykProfile).value(), nullptr},
      {"the user's CMYK profile", "x4", dir.File("press.icc"), press, nullptr},
      {"an RGB profile", "x4", pdf::kSrgbProfile, "", "CMYK 출력 프로파일이 아닙니다"},
      {"not a profile", "x4", dir.File("notes.icc"), "", "ICC 프로파일이 아닙니다"},
      {"no such file", "x4", dir.File("gone.icc"), "", "ICC 프로파일을 읽을 수 없습니다"},
      {"an unknown kind of PDF/X", "x1a", "", "", "알 수 없는 PDF/X 형식입니다: x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverParams p = testing::WorkedExampleRequest(example);
    p.Pdfx = c.pdfx;
    p.PdfxProfile = c.profile;
    // The rows share one output name. Without this, the cover of an earlier row would still be
    // there when a refused row checks that no file was written.
    std::filesystem::remove(dir.File("book_(10mm)_표지.pdf"));
    auto made = CreateCover(p);
    if (c.error) {
      ASSERT_FALSE(made.ok());
      EXPECT_NE(made.error().message().find(c.error), std::string::npos) << made.error().message();
      EXPECT_FALSE(IsRegularFile(dir.File("book_(10mm)_표지.pdf")));
      continue;
    }
    ASSERT_TRUE(made.ok()) << made.error().message();
    auto q = Open(*made);
    QPDFObjectHandle intent = q->getRoot().getKey("/OutputIntents").getArrayItem(0);
    // Decodes the stream's compression, so the bytes compared are those of the profile and not of
    // its stored form.
    std::shared_ptr<Buffer> b = intent.getKey("/DestOutputProfile").getStreamData(qpdf_dl_generalized);
    // Built from pointer and size because a profile contains zero bytes. Comparing inside
    // EXPECT_TRUE keeps a mismatch from printing two whole binary profiles.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize()) == c.wantBytes);
    EXPECT_FALSE(intent.getKey("/OutputConditionIdentifier").getUTF8Value().empty());
  }
}

// Has a second PDF interpreter run through a cover with nested forms, a picture and transparency.
// The nullpage device interprets the page without producing output.
TEST(PdfxCover, GhostscriptRendersIt) {
  if (RunCommand({"gs", "--version"}).exitCode != 0) GTEST_SKIP() << "gs is not installed";
  ScratchDir dir;
  const std::string src = dir.File("art.pdf");
  WriteLayeredSource(src, false);
  auto made = CreateCover(Pdfx(testing::FrontAndBackRequest(testing::PageItem(src, "1"))));
  ASSERT_TRUE(made.ok()) << made.error().message();
  auto r = RunCommand({"gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=nullpage", *made});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // Ghostscript can recover from faults in a file and still exit with 0, so its messages are
  // checked as well.
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quarvel
