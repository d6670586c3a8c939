/*
 * Writes a one-page PDF from a PrintSource, with a background, an optional use of transparency,
 * layers and annotations. WritePrintSource appends operators to one content string in painting
 * order and meanwhile collects the resources those operators name. Layer groups are made before
 * the annotations because an annotation can refer to one by index. The page and the catalogue
 * entries are put together from these parts, and the file is written last. Fill, Form and
 * Appearance supply the painted pieces.
 */
#include "support/print_sources.h"

#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/sheet_writer.h"

namespace quarvel::testing {
namespace {

using H = QPDFObjectHandle;

std::string N(double v) { return pdf::PdfNumber(v); }

// Channels of 0 to 255 become the 0 to 1 that PDF expects, so 51 is written as 0.2. The colour
// stays set after the fill, which does no harm here because each fill sets its own first.
std::string Fill(const Rgb& c, const Area& a) {
  return N(c.r / 255.0) + " " + N(c.g / 255.0) + " " + N(c.b / 255.0) + " rg " + N(a.x) + " " +
         N(a.y) + " " + N(a.w) + " " + N(a.h) + " re f\n";
}

// PDF wants two corners, not a size: x 10, y 20, w 30, h 40 becomes [10 20 40 60].
H Rect(const Area& a) { return H::newArray(H::Rectangle(a.x, a.y, a.x + a.w, a.y + a.h)); }

// A null `resources` becomes an empty dictionary, so the form does not lean on those of the page.
H Form(QPDF& q, const std::string& content, const Area& bbox, H resources) {
  H form = H::newStream(&q, content);
  H d = form.getDict();
  d.replaceKey("/Type", H::newName("/XObject"));
  d.replaceKey("/Subtype", H::newName("/Form"));
  d.replaceKey("/BBox", Rect(bbox));
  d.replaceKey("/Resources", resources.isNull() ? H::newDictionary() : resources);
  return form;
}

// The halves get separate colours so that a turned or flipped appearance can be told from an
// upright one. For a box of height 50 at y = 0, `lower` fills 0 to 25 and `upper` 25 to 50.
// `matrix` is PDF syntax; when empty, no /Matrix is written.
H Appearance(QPDF& q, const SourceAnnotation& a, const Rgb& lower, const Rgb& upper) {
  const Area& b = a.bbox;
  std::string content = Fill(lower, {b.x, b.y, b.w, b.h / 2}) +
                        Fill(upper, {b.x, b.y + b.h / 2, b.w, b.h / 2});
  H form = Form(q, content, b, H::newNull());
  if (!a.matrix.empty()) form.getDict().replaceKey("/Matrix", H::parse(a.matrix));
  return form;
}

}  // namespace

void WritePrintSource(const std::string& path, const PrintSource& s) {
  QPDF q;
  q.emptyPDF();
  H resources = H::newDictionary();
  H properties = H::newDictionary(), xobjects = H::newDictionary(), states = H::newDictionary();
  // Painted first, so that it lies beneath the layers and whatever else the content draws.
  std::string content = Fill(s.background, {0, 0, s.width, s.height});

  switch (s.transparency) {
    case PrintSource::Transparency::kNone:
      break;
    case PrintSource::Transparency::kAlpha:
      states.replaceKey("/A", H::parse("<< /ca 0.5 >>"));
      // q and Q confine the graphics state to this small square; without them the half opacity
      // would carry over to the layers painted after it.
      content += "q /A gs " + Fill({255, 255, 255}, {0, 0, 10, 10}) + "Q\n";
      break;
    case PrintSource::Transparency::kBlend:
      // White multiplied with the backdrop leaves the backdrop unchanged, so the page uses a blend
      // mode without looking different.
      states.replaceKey("/A", H::parse("<< /BM /Multiply >>"));
      content += "q /A gs " + Fill({255, 255, 255}, {0, 0, 10, 10}) + "Q\n";
      break;
    case PrintSource::Transparency::kGroup:
      break;  // a page group, below
    case PrintSource::Transparency::kSoftMaskImage: {
      // 2 x 2 pixels of one 8-bit component take 4 bytes; 0x80 is 128 of 255, about half opaque.
      // The image's 12 bytes are the same 2 x 2 pixels with three components, all white.
      H mask = H::newStream(&q, std::string(4, '\x80'));
      mask.getDict().replaceKey("/Type", H::newName("/XObject"));
      mask.getDict().replaceKey("/Subtype", H::newName("/Image"));
      mask.getDict().replaceKey("/Width", H::newInteger(2));
      mask.getDict().replaceKey("/Height", H::newInteger(2));
      mask.getDict().replaceKey("/ColorSpace", H::newName("/DeviceGray"));
      mask.getDict().replaceKey("/BitsPerComponent", H::newInteger(8));
      H image = H::newStream(&q, std::string(12, '\xff'));
      H d = image.getDict();
      d.replaceKey("/Type", H::newName("/XObject"));
      d.replaceKey("/Subtype", H::newName("/Image"));
      d.replaceKey("/Width", H::newInteger(2));
      d.replaceKey("/Height", H::newInteger(2));
      d.replaceKey("/ColorSpace", H::newName("/DeviceRGB"));
      d.replaceKey("/BitsPerComponent", H::newInteger(8));
      d.replaceKey("/SMask", mask);
      xobjects.replaceKey("/Im", image);
      // An image fills the unit square, so the matrix scales it to 10 x 10 points at the page's
      // lower-left corner.
      content += "q 10 0 0 10 0 0 cm /Im Do Q\n";
      break;
    }
  }

  H groups = H::newArray(), on = H::newArray(), off = H::newArray(), printGroups = H::newArray();
  std::vector<H> layerGroups;
  for (size_t i = 0; i < s.layers.size(); ++i) {
    const SourceLayer& l = s.layers[i];
    H group = H::newDictionary();
    group.replaceKey("/Type", H::newName("/OCG"));
    group.replaceKey("/Name", H::newUnicodeString(l.name));
    // `printOn` has three states: unset writes no /Usage and keeps the layer out of the print list
    // below, while true and false give it a print state.
    if (l.printOn) {
      group.replaceKey("/Usage", H::parse(std::string("<< /Print << /PrintState ") +
                                          (*l.printOn ? "/ON" : "/OFF") + " >> >>"));
    }
    // Made indirect before it is stored anywhere, so that the group lists, the properties and the
    // annotations refer to one and the same object.
    group = q.makeIndirectObject(group);
    layerGroups.push_back(group);
    groups.appendItem(group);
    // With a base state of off, a hidden layer is listed in neither array and is hidden by
    // /BaseState alone. Otherwise each layer stands in /ON or /OFF.
    if (!s.baseStateOff || l.viewOn) (l.viewOn ? on : off).appendItem(group);
    if (l.printOn) printGroups.appendItem(group);
    const std::string tag = "/L" + std::to_string(i);
    switch (l.via) {
      case SourceLayer::Via::kMarkedContent:
        properties.replaceKey(tag, group);
        content += "/OC " + tag + " BDC " + Fill(l.color, l.area) + "EMC\n";
        break;
      case SourceLayer::Via::kMembership: {
        H member = H::newDictionary();
        member.replaceKey("/Type", H::newName("/OCMD"));
        member.replaceKey("/OCGs", H::newArray({group}));
        // With a single group in the membership, AllOn makes the content visible just when that
        // group is on, the same result as naming the group directly.
        member.replaceKey("/P", H::newName("/AllOn"));
        properties.replaceKey(tag, q.makeIndirectObject(member));
        content += "/OC " + tag + " BDC " + Fill(l.color, l.area) + "EMC\n";
        break;
      }
      case SourceLayer::Via::kForm: {
        H form = Form(q, Fill(l.color, l.area), {0, 0, s.width, s.height}, H::newNull());
        // The layer hangs on the form's own dictionary here; the page content has a bare Do
        // without marked content around it.
        form.getDict().replaceKey("/OC", group);
        xobjects.replaceKey("/F" + std::to_string(i), form);
        content += "/F" + std::to_string(i) + " Do\n";
        break;
      }
    }
  }
  if (!s.layers.empty()) {
    H config = H::newDictionary();
    config.replaceKey("/Name", H::newString("Default"));
    if (s.baseStateOff) config.replaceKey("/BaseState", H::newName("/OFF"));
    config.replaceKey("/ON", on);
    config.replaceKey("/OFF", off);
    // /AS has a reader apply the groups' /PrintState when printing, in place of the state given by
    // /ON and /OFF. It is left out when no layer has a print state.
    if (printGroups.getArrayNItems() > 0) {
      H app = H::newDictionary();
      app.replaceKey("/Event", H::newName("/Print"));
      app.replaceKey("/Category", H::newArray({H::newName("/Print")}));
      app.replaceKey("/OCGs", printGroups);
      config.replaceKey("/AS", H::newArray({app}));
    }
    H oc = H::newDictionary();
    oc.replaceKey("/OCGs", groups);
    oc.replaceKey("/D", config);
    q.getRoot().replaceKey("/OCProperties", oc);
  }

  resources.replaceKey("/Properties", properties);
  resources.replaceKey("/XObject", xobjects);
  resources.replaceKey("/ExtGState", states);
  H page = H::newDictionary();
  page.replaceKey("/Type", H::newName("/Page"));
  page.replaceKey("/MediaBox", H::newArray(H::Rectangle(0, 0, s.width, s.height)));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", H::newStream(&q, content));
  // Added here and not in the switch above, because the page dictionary does not exist until now.
  if (s.transparency == PrintSource::Transparency::kGroup) {
    page.replaceKey("/Group", H::parse("<< /Type /Group /S /Transparency /CS /DeviceRGB >>"));
  }
  H annots = H::newArray();
  for (const SourceAnnotation& a : s.annotations) {
    H annot = H::newDictionary();
    annot.replaceKey("/Type", H::newName("/Annot"));
    annot.replaceKey("/Subtype", H::newName(a.withStates ? "/Widget" : "/Stamp"));
    annot.replaceKey("/Rect", Rect(a.rect));
    annot.replaceKey("/F", H::newInteger(a.flags));
    if (a.opacity < 1) annot.replaceKey("/CA", H::newReal(a.opacity, 3));
    // A negative index means no layer. An index past the last layer makes at() throw, before
    // anything is written to `path`.
    if (a.layer >= 0) annot.replaceKey("/OC", layerGroups.at(static_cast<size_t>(a.layer)));
    if (a.withAppearance) {
      H ap = H::newDictionary();
      if (a.withStates) {
        H n = H::newDictionary();
        n.replaceKey("/On", Appearance(q, a, a.color, a.upperColor));
        // /AS selects /On, which has the annotation's colours. /Off is plain red in both halves,
        // so a renderer that takes the wrong state can be noticed.
        n.replaceKey("/Off", Appearance(q, a, {255, 0, 0}, {255, 0, 0}));
        ap.replaceKey("/N", n);
        annot.replaceKey("/AS", H::newName("/On"));
      } else {
        ap.replaceKey("/N", Appearance(q, a, a.color, a.upperColor));
      }
      annot.replaceKey("/AP", ap);
    }
    annots.appendItem(q.makeIndirectObject(annot));
  }
  if (annots.getArrayNItems() > 0) page.replaceKey("/Annots", annots);
  QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
  // The catalogue's version is set apart from the header's, so the two can disagree; it is given
  // without the slash, such as "1.7".
  if (!s.catalogVersion.empty()) q.getRoot().replaceKey("/Version", H::newName("/" + s.catalogVersion));

  QPDFWriter w(q, path.c_str());
  // A fixed /ID in place of one that changes from run to run, so that the same source gives the
  // same identifier.
  w.setStaticID(true);
  // Forced, so the header states the given version whatever features the page uses.
  w.forcePDFVersion(s.header);
  w.write();
}

}  // namespace quarvel::testing
