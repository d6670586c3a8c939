// Hostile print-style sources: forms that name each other, forms nested far
// deeper than any real page, a membership expression nested deep, and a
// page of many printed annotations. Importing must end, within a loose time
// bound, with a drawable cover that declares what it holds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/files.h"
#include "pdf/page_importer.h"
#include "pdf/sheet_writer.h"
#include "support/sanitizer_bounds.h"
#include "support/temp_dir.h"

namespace quarvel::pdf {
namespace {

using H = QPDFObjectHandle;
using Clock = std::chrono::steady_clock;

// The stream is an indirect object of `q`, so other dictionaries refer to it instead of holding a
// copy. `resources` is a handle to a shared dictionary: entries added after this call still end up
// in the form, which the case of two forms naming each other depends on.
H Form(QPDF& q, const std::string& content, H resources) {
  H f = H::newStream(&q, content);
  f.getDict().replaceKey("/Type", H::newName("/XObject"));
  f.getDict().replaceKey("/Subtype", H::newName("/Form"));
  f.getDict().replaceKey("/BBox", H::parse("[0 0 100 100]"));
  f.getDict().replaceKey("/Resources", resources);
  return f;
}

// Made indirect because /OC, /OCGs and /OFF must all refer to the same group object. `name` goes
// unescaped into a PDF literal string, so it must hold no backslash or unbalanced parenthesis.
H Group(QPDF& q, const char* name) {
  return q.makeIndirectObject(H::parse(std::string("<< /Type /OCG /Name (") + name + ") >>"));
}

// Names `form` /X in `resources` and draws it.
void DrawForm(H resources, std::string& content, H form) {
  // A fresh /XObject dictionary replaces the one in `resources`, so a second call on the same
  // resources would drop the first form.
  H xobjects = H::newDictionary();
  xobjects.replaceKey("/X", form);
  resources.replaceKey("/XObject", xobjects);
  content += "/X Do\n";
}

// Writes a one-page source: `build` fills the page's resources, content and
// annotations, and gives the groups to list (all off).
void WriteSource(const std::string& path,
                 const std::function<H(QPDF&, H resources, std::string& content, H page)>& build) {
  QPDF q;
  q.emptyPDF();
  H resources = H::newDictionary();
  H page = q.makeIndirectObject(H::parse("<< /Type /Page /MediaBox [0 0 100 100] >>"));
  std::string content = "0 0 1 rg 0 0 100 100 re f\n";
  // `build` must run before the content stream is made below, since it may still append drawing
  // operators to `content`.
  H groups = build(q, resources, content, page);
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", H::newStream(&q, content));
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
  H oc = H::newDictionary();
  oc.replaceKey("/OCGs", groups);
  H config = H::newDictionary();
  // The same array serves as the list of groups and as the list of those that are off.
  config.replaceKey("/OFF", groups);
  oc.replaceKey("/D", config);
  q.getRoot().replaceKey("/OCProperties", oc);
  QPDFWriter w(q, path.c_str());
  w.write();
}

TEST(ReliabilityPrintedSources, HostileLayersAndAnnotationsEnd) {
  struct Case {
    const char* name;
    std::function<H(QPDF&, H, std::string&, H)> build;
    const char* header;
  };
  const Case cases[] = {
      {"two forms that name each other",
       [](QPDF& q, H res, std::string& content, H) {
         H g = Group(q, "guides");
         H a = q.makeIndirectObject(Form(q, "/B Do\n", H::newDictionary()));
         H b = q.makeIndirectObject(Form(q, "/X Do\n", H::newDictionary()));
         // Both forms must exist before either can name the other, so their resources are filled
         // in afterwards: the page draws `a`, `a` draws `b` as /B, and `b` draws `a` again as /X.
         a.getDict().getKey("/Resources").replaceKey("/XObject", H::parse("<< >>"));
         a.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/B", b);
         b.getDict().getKey("/Resources").replaceKey("/XObject", H::parse("<< >>"));
         b.getDict().getKey("/Resources").getKey("/XObject").replaceKey("/X", a);
         b.getDict().replaceKey("/OC", g);
         DrawForm(res, content, a);
         return H::newArray({g});
       },
       "%PDF-1.5"},
      {"forms nested 2000 deep, each in a layer",
       [](QPDF& q, H res, std::string& content, H) {
         H g = Group(q, "deep");
         H inner = Form(q, "1 0 0 rg 0 0 10 10 re f\n", H::newDictionary());
         for (int i = 0; i < 2000; ++i) {
           // The layer is set before wrapping, so the innermost form and each wrapper but the last
           // carry /OC; the outermost form, which the page draws, has none.
           inner.getDict().replaceKey("/OC", g);
           H xo = H::newDictionary();
           xo.replaceKey("/X", inner);
           H r = H::newDictionary();
           r.replaceKey("/XObject", xo);
           inner = Form(q, "/X Do\n", r);
         }
         DrawForm(res, content, inner);
         return H::newArray({g});
       },
       "%PDF-1.5"},
      {"a visibility expression nested 400 deep",
       [](QPDF& q, H res, std::string& content, H) {
         H g = Group(q, "expr");
         H ve = H::newArray({H::newName("/Not"), g});
         // The arrays are direct objects, so the file itself nests as deep as the expression. With
         // `g` off, /Not gives true, the first /Or keeps true, the first /And gives false, and it
         // stays false up to the outermost /And.
         for (int i = 0; i < 400; ++i) ve = H::newArray({H::newName(i % 2 ? "/And" : "/Or"), ve, g});
         H md = q.makeIndirectObject(H::parse("<< /Type /OCMD >>"));
         md.replaceKey("/VE", ve);
         H f = Form(q, "1 0 0 rg 0 0 10 10 re f\n", H::newDictionary());
         f.getDict().replaceKey("/OC", md);
         DrawForm(res, content, f);
         return H::newArray({g});
       },
       "%PDF-1.5"},
      {"50000 printed annotations of one appearance",
       [](QPDF& q, H, std::string&, H page) {
         // One indirect appearance stream is shared by all the annotations; /F 4 below is the
         // Print flag.
         H ap = q.makeIndirectObject(Form(q, "0 1 0 rg 0 0 100 100 re f\n", H::newDictionary()));
         H apDict = H::newDictionary();
         apDict.replaceKey("/N", ap);
         H annots = H::newArray();
         for (int i = 0; i < 50000; ++i) {
           H a = H::parse("<< /Type /Annot /Subtype /Stamp /F 4 /Rect [10 10 20 20] >>");
           a.replaceKey("/AP", apDict);
           annots.appendItem(q.makeIndirectObject(a));
         }
         page.replaceKey("/Annots", annots);
         return H::newArray();
       },
       "%PDF-1.3"},
  };
  testing::ScratchDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = dir.File("hostile" + std::to_string(++n) + ".pdf");
    WriteSource(src, c.build);
    // The clock starts once the source is written, so building it does not count towards the
    // bound.
    const auto start = Clock::now();
    SheetWriter sheet;
    PageImporter importer(sheet.document());
    for (int placed = 0; placed < 3; ++placed) {
      // The same page is imported three times through one importer, so repeated imports fall under
      // the time bound too.
      PageTemplate t = importer.Import(src, 1);
      sheet.AddPage(t.width, t.height);
      sheet.DrawTemplate(t, 0, 0, t.width, t.height);
    }
    auto bytes = sheet.Serialise();
    ASSERT_TRUE(bytes.ok()) << bytes.error().message();
    // Optional content came with PDF 1.5, so the cases with a group expect that header; the
    // annotations case lists no group and expects 1.3.
    EXPECT_EQ(bytes->substr(0, 8), c.header);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, testing::LooseSeconds(20)) << seconds;
  }
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  // On Linux `ru_maxrss` is in KiB, so the bound is 2 GiB. It is the peak of the whole process,
  // covering all the cases together and whatever ran before them.
  if (testing::kMemoryMeasurable) EXPECT_LT(u.ru_maxrss, 2L * 1024 * 1024);
}

}  // namespace
}  // namespace quarvel::pdf
