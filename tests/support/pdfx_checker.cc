/*
 * Reads a finished PDF with qpdf and gathers the PDF/X-4 rules it breaks as a list of sentences.
 * Pdfx4Problems opens the document and passes it, with one shared list, to the checks of identity,
 * output intent, layers and pages; they append to that list and go on where they can, so one run
 * may report several problems. The page check hands content to ContentWalk, which descends through
 * forms and Type3 glyphs with the resources in force. An exception ends the run and becomes one
 * more entry after those already gathered.
 */
#include "support/pdfx_checker.h"

#include <exception>
#include <functional>
#include <memory>
#include <regex>
#include <set>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QUtil.hh>

namespace quarvel::testing {
namespace {

using Problems = std::vector<std::string>;

// Anything but a string gives "", so callers report a missing key, a key of the wrong type and an
// empty string alike.
std::string StringOf(QPDFObjectHandle o) { return o.isString() ? o.getUTF8Value() : ""; }

// The whole string must match, seconds included: "D:20270102154500+01'00" passes with or without
// the closing apostrophe, while "D:20270102" fails.
bool IsPdfDate(const std::string& s) {
  return std::regex_match(s, std::regex(R"(D:\d{14}(Z|[+-]\d\d'\d\d'?)?)"));
}

// The text of the first element `name` of the XMP packet ("" when absent).
std::string XmpValue(const std::string& xmp, const std::string& name) {
  // `name` goes into the pattern unescaped, so it must hold no regex characters. A start tag with
  // attributes does not match, and entities in the text come back as written.
  std::smatch m;
  if (!std::regex_search(xmp, m, std::regex("<" + name + ">([^<]*)</" + name + ">"))) return "";
  return m[1];
}

// "2027-01-02T15:45:00Z" -> "20270102154500", the digits a PDF date has.
std::string Digits(const std::string& s, size_t n) {
  // The limit `n` also cuts off a zone offset: "2027-01-02T15:45:00+01:00" with n = 14 stops after
  // the seconds, so "0100" is not appended.
  std::string d;
  for (char c : s) {
    if (c >= '0' && c <= '9' && d.size() < n) d += c;
  }
  return d;
}

// Info is read first because the XMP packet is then compared with it; without Info there is
// nothing to compare, and the check ends there. Missing XMP likewise ends it after the Info
// findings.
void CheckIdentity(QPDF& q, Problems& out) {
  QPDFObjectHandle info = q.getTrailer().getKey("/Info");
  if (!info.isDictionary()) {
    out.push_back("no Info dictionary");
    return;
  }
  // rfind with position 0 is a prefix test: it looks at the start of the string and nowhere else.
  if (StringOf(info.getKey("/GTS_PDFXVersion")).rfind("PDF/X-4", 0) != 0) {
    out.push_back("Info GTS_PDFXVersion is not PDF/X-4");
  }
  const std::string title = StringOf(info.getKey("/Title"));
  if (title.empty()) out.push_back("Info has no Title");
  if (StringOf(info.getKey("/Producer")).empty()) out.push_back("Info has no Producer");
  const std::string created = StringOf(info.getKey("/CreationDate"));
  const std::string modified = StringOf(info.getKey("/ModDate"));
  if (!IsPdfDate(created)) out.push_back("Info CreationDate is not a PDF date: " + created);
  if (!IsPdfDate(modified)) out.push_back("Info ModDate is not a PDF date: " + modified);
  QPDFObjectHandle trapped = info.getKey("/Trapped");
  if (!trapped.isNameAndEquals("/False") && !trapped.isNameAndEquals("/True")) {
    out.push_back("Info Trapped is not True or False");
  }

  QPDFObjectHandle meta = q.getRoot().getKey("/Metadata");
  if (!meta.isStream() || !meta.getDict().getKey("/Subtype").isNameAndEquals("/XML") ||
      !meta.getDict().getKey("/Type").isNameAndEquals("/Metadata")) {
    out.push_back("no XMP /Metadata stream of Subtype XML in the catalogue");
    return;
  }
  // The generalized level undoes filters such as Flate, so the searches below see plain XML. A
  // stream that cannot be decoded throws, which Pdfx4Problems turns into a problem.
  std::shared_ptr<Buffer> b = meta.getStreamData(qpdf_dl_generalized);
  const std::string xmp(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
  if (XmpValue(xmp, "pdfxid:GTS_PDFXVersion").rfind("PDF/X-4", 0) != 0) {
    out.push_back("XMP pdfxid:GTS_PDFXVersion is not PDF/X-4");
  }
  if (xmp.find("http://www.npes.org/pdfx/ns/id/") == std::string::npos) {
    out.push_back("XMP lacks the pdfxid namespace");
  }
  // A /Trapped that is neither True nor False was reported above; here it counts as False, so XMP
  // is still held to a definite value.
  if (XmpValue(xmp, "pdf:Trapped") != (trapped.isNameAndEquals("/True") ? "True" : "False")) {
    out.push_back("XMP pdf:Trapped differs from Info");
  }
  // Looks for the title between the end of a start tag and the closing rdf:li, so attributes such
  // as xml:lang on the item do not matter.
  if (xmp.find(">" + title + "</rdf:li>") == std::string::npos) {
    out.push_back("XMP dc:title differs from Info Title");
  }
  if (XmpValue(xmp, "xmpMM:DocumentID").empty() || XmpValue(xmp, "xmpMM:VersionID").empty()) {
    out.push_back("XMP lacks DocumentID or VersionID");
  }
  // Both dates are reduced to 14 digits because their punctuation differs. Zones are therefore not
  // compared, just the written date and time.
  if (Digits(XmpValue(xmp, "xmp:CreateDate"), 14) != Digits(created, 14)) {
    out.push_back("XMP CreateDate differs from Info CreationDate");
  }
  if (Digits(XmpValue(xmp, "xmp:ModifyDate"), 14) != Digits(modified, 14)) {
    out.push_back("XMP ModifyDate differs from Info ModDate");
  }
}

// Layers: every configuration is named, none switches groups by usage.
void CheckLayers(QPDF& q, Problems& out) {
  QPDFObjectHandle oc = q.getRoot().getKey("/OCProperties");
  if (oc.isNull()) return;
  // /D goes in even when absent: the null it then yields is no dictionary and is reported in the
  // loop. A file without /OCProperties has no layers and has already passed.
  std::vector<QPDFObjectHandle> configs{oc.getKey("/D")};
  if (oc.getKey("/Configs").isArray()) {
    for (QPDFObjectHandle c : oc.getKey("/Configs").aitems()) configs.push_back(c);
  }
  for (QPDFObjectHandle c : configs) {
    if (!c.isDictionary() || StringOf(c.getKey("/Name")).empty()) {
      out.push_back("an optional content configuration without a Name");
    } else if (c.hasKey("/AS")) {
      out.push_back("an optional content configuration with AS");
    }
  }
}

// Intents of another /S are passed over without a finding. The count is judged after the loop,
// outside the array test, so a missing /OutputIntents leaves it at 0 and is reported too.
void CheckOutputIntent(QPDF& q, Problems& out) {
  QPDFObjectHandle intents = q.getRoot().getKey("/OutputIntents");
  int pdfx = 0;
  if (intents.isArray()) {
    for (QPDFObjectHandle intent : intents.aitems()) {
      if (!intent.isDictionary() || !intent.getKey("/S").isNameAndEquals("/GTS_PDFX")) continue;
      ++pdfx;
      if (StringOf(intent.getKey("/OutputConditionIdentifier")).empty()) {
        out.push_back("output intent without OutputConditionIdentifier");
      }
      if (StringOf(intent.getKey("/RegistryName")) != "http://www.color.org") {
        out.push_back("output intent RegistryName is not http://www.color.org");
      }
      if (StringOf(intent.getKey("/Info")).empty()) out.push_back("output intent without Info");
      QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
      if (!profile.isStream()) {
        out.push_back("output intent without DestOutputProfile");
        // Without a stream there is no /N and no profile data to read; the intent still counts
        // towards the total.
        continue;
      }
      QPDFObjectHandle n = profile.getDict().getKey("/N");
      if (!n.isInteger() || n.getIntValue() != 4) out.push_back("DestOutputProfile N is not 4");
      std::shared_ptr<Buffer> b = profile.getStreamData(qpdf_dl_generalized);
      const std::string icc(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
      // These are fields of the ICC header: signature at byte 36, colour space at 16, device class
      // at 12. The length test must come first, since compare throws when its start lies past the
      // end of the string.
      if (icc.size() < 132 || icc.compare(36, 4, "acsp") != 0 || icc.compare(16, 4, "CMYK") != 0 ||
          icc.compare(12, 4, "prtr") != 0) {
        out.push_back("DestOutputProfile is not a CMYK output profile");
      }
    }
  }
  if (pdfx != 1) out.push_back("not exactly one GTS_PDFX output intent");
}

struct Box {
  double llx, lly, urx, ury;
};

// Sorts the corners, as a PDF rectangle may name any two opposite ones: [595 842 0 0] reads as 0,
// 0, 595, 842. A box without area, such as [0 0 100 0], returns false like a missing one. When the
// array is not four numbers, `b` keeps its old value.
bool ReadBox(QPDFObjectHandle a, Box& b) {
  if (!a.isArray() || a.getArrayNItems() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    if (!a.getArrayItem(i).getValueAsNumber(v[i])) return false;
  }
  b = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  return b.urx > b.llx && b.ury > b.lly;
}

// Here `out` is the outer box, not the problem list. The tolerance absorbs rounding in written
// numbers: a left edge at -0.0005 is still inside a box starting at 0, one at -0.002 is not.
bool Inside(const Box& in, const Box& out) {
  const double e = 1e-3;
  return in.llx >= out.llx - e && in.lly >= out.lly - e && in.urx <= out.urx + e &&
         in.ury <= out.ury + e;
}

// Operators and colour space names of a content stream that paint in
// DeviceRGB.
bool ContentUsesDeviceRgb(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> b = stream.getStreamData(qpdf_dl_generalized);
  const std::string data(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
  // Tokens are read instead of searching the text, so "rg" inside a string or comment is not taken
  // for the operator. allowEOF makes the end a token of its own, which ends the loop below.
  QPDFTokenizer t;
  t.allowEOF();
  auto input = std::make_shared<BufferInputSource>("content", data);
  for (;;) {
    QPDFTokenizer::Token tok = t.readToken(input, "content", true);
    if (tok.getType() == QPDFTokenizer::tt_eof || tok.getType() == QPDFTokenizer::tt_bad) return false;
    if (tok.getType() == QPDFTokenizer::tt_word && (tok.getValue() == "rg" || tok.getValue() == "RG")) return true;
    if (tok.getType() == QPDFTokenizer::tt_name && tok.getValue() == "/DeviceRGB") return true;
  }
}

// DeviceRGB counts as tagged when the resources map it to an ICC profile of three components; a
// /DefaultRGB of another shape does not count.
bool HasDefaultRgb(QPDFObjectHandle resources) {
  if (!resources.isDictionary()) return false;
  QPDFObjectHandle d = resources.getKey("/ColorSpace").getKey("/DefaultRGB");
  return d.isArray() && d.getArrayNItems() == 2 && d.getArrayItem(0).isNameAndEquals("/ICCBased") &&
         d.getArrayItem(1).isStream() && d.getArrayItem(1).getDict().getKey("/N").isInteger() &&
         d.getArrayItem(1).getDict().getKey("/N").getIntValue() == 3;
}

// Follows nested spaces down to their base: [/Indexed [/Separation /Spot /DeviceRGB f] 255 t] goes
// to element 1, then to that array's element 2, and gives true. An ICCBased space gives false.
bool IsDeviceRgb(QPDFObjectHandle space) {
  if (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/RGB")) return true;
  // A Separation, DeviceN or Indexed space with a DeviceRGB base.
  if (space.isArray() && space.getArrayNItems() >= 3) {
    QPDFObjectHandle kind = space.getArrayItem(0);
    if (kind.isNameAndEquals("/Indexed")) return IsDeviceRgb(space.getArrayItem(1));
    if (kind.isNameAndEquals("/Separation") || kind.isNameAndEquals("/DeviceN")) {
      return IsDeviceRgb(space.getArrayItem(2));
    }
  }
  return false;
}

// Type3 glyphs are content streams in the file itself, so they need no font program. A Type0 font
// has its descriptor on the descendant, which therefore replaces `font` before the lookup.
bool Embedded(QPDFObjectHandle font) {
  if (font.getKey("/Subtype").isNameAndEquals("/Type3")) return true;
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QPDFObjectHandle d = font.getKey("/DescendantFonts");
    if (!d.isArray() || d.getArrayNItems() == 0) return false;
    font = d.getArrayItem(0);
  }
  QPDFObjectHandle fd = font.getKey("/FontDescriptor");
  return fd.getKey("/FontFile").isStream() || fd.getKey("/FontFile2").isStream() ||
         fd.getKey("/FontFile3").isStream();
}

// Walks a content owner (a page or a form) with the resources in force.
class ContentWalk {
 public:
  explicit ContentWalk(Problems& out) : out_(out) {}

  void Owner(const std::string& where, QPDFObjectHandle content, QPDFObjectHandle own,
             QPDFObjectHandle inherited) {
    // A form's own resources replace the inherited ones as a whole; the two are not merged. A
    // /DefaultRGB in the page's resources thus does not cover a form that has a dictionary without
    // one.
    QPDFObjectHandle res = own.isDictionary() ? own : inherited;
    const bool tagged = HasDefaultRgb(res);
    bool rgb = false;
    if (content.isStream()) rgb = ContentUsesDeviceRgb(content);
    if (content.isArray()) {
      for (QPDFObjectHandle part : content.aitems()) rgb = rgb || (part.isStream() && ContentUsesDeviceRgb(part));
    }
    if (rgb && !tagged) out_.push_back(where + " paints DeviceRGB without a DefaultRGB");
    if (!res.isDictionary()) return;
    QPDFObjectHandle spaces = res.getKey("/ColorSpace");
    if (spaces.isDictionary()) {
      for (auto [name, space] : spaces.ditems()) {
        if (name != "/DefaultRGB" && IsDeviceRgb(space) && !tagged) {
          out_.push_back(where + " colour space " + name + " is DeviceRGB-based without a DefaultRGB");
        }
      }
    }
    QPDFObjectHandle fonts = res.getKey("/Font");
    if (fonts.isDictionary()) {
      for (auto [name, font] : fonts.ditems()) {
        // A font shared by several pages is judged once. Recording it before the glyphs are walked
        // also stops a Type3 font whose resources name itself from recursing without end.
        if (!font.isDictionary() || !seenFonts_.insert(font.getObjGen()).second) continue;
        if (!Embedded(font)) out_.push_back("font not embedded: " + name);
        if (font.getKey("/Subtype").isNameAndEquals("/Type3")) {
          for (auto [glyph, proc] : font.getKey("/CharProcs").ditems()) {
            // Glyph procedures can paint colour and draw forms like page content, so they take the
            // same walk, falling back to the surrounding resources when the font has none.
            Owner(where + " Type3 " + name, proc, font.getKey("/Resources"), res);
          }
        }
      }
    }
    QPDFObjectHandle xobjects = res.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (auto [name, x] : xobjects.ditems()) {
      if (!x.isStream()) continue;
      QPDFObjectHandle d = x.getDict();
      if (d.getKey("/Subtype").isNameAndEquals("/Image")) {
        if (IsDeviceRgb(d.getKey("/ColorSpace")) && !tagged) {
          out_.push_back(where + " image " + name + " is DeviceRGB without a DefaultRGB");
        }
        continue;
      }
      if (!d.getKey("/Subtype").isNameAndEquals("/Form")) continue;
      const QPDFObjGen id = x.getObjGen();
      // A form is judged with its own resources once; without them, with each parent's.
      if (d.getKey("/Resources").isDictionary() && !seenForms_.insert(id).second) continue;
      // `road_` holds the forms now being walked, so a form that draws itself, directly or through
      // others, is not entered again. It is erased on the way back, which lets another parent
      // reach the form.
      if (!road_.insert(id).second) continue;
      QPDFObjectHandle group = d.getKey("/Group");
      if (group.isDictionary() && IsDeviceRgb(group.getKey("/CS"))) {
        out_.push_back(where + " form " + name + " blends in DeviceRGB");
      }
      Owner(where + " form " + name, x, d.getKey("/Resources"), res);
      road_.erase(id);
    }
  }

 private:
  Problems& out_;
  // These sets last as long as the walk, and CheckPages uses one walk for the whole document, so
  // fonts and forms seen on one page are remembered on the next.
  std::set<QPDFObjGen> seenForms_, seenFonts_, road_;
};

void CheckPages(QPDF& q, Problems& out) {
  ContentWalk walk(out);
  int n = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    const std::string where = "page " + std::to_string(++n);
    QPDFObjectHandle o = page.getObjectHandle();
    // Zeroed, so that a missing TrimBox leaves trim.urx equal to trim.llx; the bleed test below
    // then skips its comparison with the trim, and the gap is reported once.
    Box media{}, trim{}, bleed{};
    // MediaBox and Resources may be inherited from the page tree, hence getAttribute. TrimBox and
    // BleedBox are not inheritable and are read from the page itself.
    if (!ReadBox(page.getAttribute("/MediaBox", false), media)) out.push_back(where + " has no MediaBox");
    if (!ReadBox(o.getKey("/TrimBox"), trim)) {
      out.push_back(where + " has no TrimBox");
    } else if (!Inside(trim, media)) {
      out.push_back(where + " TrimBox is outside the MediaBox");
    }
    if (!ReadBox(o.getKey("/BleedBox"), bleed)) {
      out.push_back(where + " has no BleedBox");
    } else if (!Inside(bleed, media) || (trim.urx > trim.llx && !Inside(trim, bleed))) {
      out.push_back(where + " BleedBox is outside the MediaBox or inside the TrimBox");
    }
    QPDFObjectHandle group = o.getKey("/Group");
    if (group.isDictionary() && IsDeviceRgb(group.getKey("/CS"))) out.push_back(where + " blends in DeviceRGB");
    walk.Owner(where, o.getKey("/Contents"), page.getAttribute("/Resources", false), QPDFObjectHandle());
  }
  if (n == 0) out.push_back("no pages");
}

}  // namespace

std::vector<std::string> Pdfx4Problems(const std::string& path) {
  Problems out;
  try {
    QPDF q;
    // Set before the file is read, since parsing can already raise warnings, which qpdf would
    // otherwise print.
    q.setSuppressWarnings(true);
    q.processFile(path.c_str());
    if (q.getPDFVersion() != "1.6") {
      out.push_back("header version " + q.getPDFVersion() + " is not 1.6");
    }
    if (q.isEncrypted()) out.push_back("the file is encrypted");
    CheckIdentity(q, out);
    CheckOutputIntent(q, out);
    CheckLayers(q, out);
    CheckPages(q, out);
  } catch (const std::exception& e) {
    out.push_back(std::string("cannot be read: ") + e.what());
  }
  return out;
}

// Each problem ends with a newline, the last one too; an empty list gives "".
std::string ProblemText(const std::vector<std::string>& problems) {
  std::string s;
  for (const std::string& p : problems) s += p + "\n";
  return s;
}

}  // namespace quarvel::testing
