/*
 * Collects the facts of one PDF page by running a callback over its content stream. ReadPageFacts
 * reads the boxes and the rotation, then starts a ContentWalker, which gathers operands until an
 * operator arrives and acts on the few that matter. A form XObject gets a walker of its own with
 * the matrix in force at that point; the walkers of one page append to the same PageFacts and
 * share one set of the forms being walked. Exceptions during parsing keep what was gathered.
 */
#include "preflight/page_facts.h"

#include "pdf/content_matrix.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace quarvel::preflight {
namespace {

using pdf::Matrix;

// Puts the corners in order, since a PDF rectangle may name any two opposite ones: [100 200 0 0]
// becomes 0, 0, 100, 200. The negated test also turns away a NaN size, which `<= 0` would let
// through.
std::optional<PageRect> RectOf(QPDFObjectHandle box) {
  if (!box.isRectangle()) return std::nullopt;
  auto r = box.getArrayAsRectangle();
  PageRect p{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
             std::max(r.lly, r.ury)};
  if (!(p.width() > 0 && p.height() > 0)) return std::nullopt;
  return p;
}

bool NumberOf(QPDFObjectHandle o, double& out) {
  if (!o.isNumber()) return false;
  out = o.getNumericValue();
  return std::isfinite(out);
}

int IntOf(QPDFObjectHandle o) {
  double v = 0;
  // The upper bound keeps the cast within int; 0 stands for unusable and leads to an effective
  // resolution of 0.
  if (!NumberOf(o, v) || v < 0 || v > 1e9) return 0;
  return static_cast<int>(v);
}

std::string NameText(QPDFObjectHandle o) {
  if (!o.isName()) return "";
  std::string n = o.getName();
  return n.size() > 1 ? n.substr(1) : n;
}

// Nested forms deeper than this are not followed (and no form twice on one
// road), so that a looping or absurd file ends.
constexpr int kMaxFormDepth = 12;

class ContentWalker : public QPDFObjectHandle::ParserCallbacks {
 public:
  ContentWalker(PageFacts& facts, QPDFObjectHandle resources, Matrix ctm, int depth,
                std::set<QPDFObjGen>& road)
      : facts_(facts), resources_(resources), depth_(depth), road_(road), ctm_(ctm) {
  }

  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      // Bounds memory on a stream with endless operands; the surplus is dropped, the operator is
      // still handled.
      if (operands_.size() < 64) operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    if (ctm_.Apply(op, operands_)) {
      // q, Q and cm change only the matrix.
    } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
      Draw(operands_[0].getName());
    } else if (op == "Tf" && operands_.size() == 2 && operands_[0].isName()) {
      Font(operands_[0].getName());
    } else if (op == "BI") {
      inlineDict_.clear();
      inInline_ = true;
    } else if (op == "ID") {
      // BI cleared the operands, so what has gathered by ID is the picture's dictionary as
      // alternating keys and values. It is kept because the image data follows before EI.
      inlineDict_ = operands_;
    } else if (op == "EI" && inInline_) {
      InlinePicture();
      inInline_ = false;
    }
    operands_.clear();
  }

  void handleEOF() override {}

 private:
  QPDFObjectHandle Resource(const char* kind, const std::string& name) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources_.getKey(kind);
    if (!group.isDictionary()) return QPDFObjectHandle::newNull();
    return group.getKey(name);
  }

  void Place(std::string name, int w, int h) {
    const Matrix& m = ctm_.current();
    PlacedPicture p;
    p.name = std::move(name);
    p.pixelsWide = w;
    p.pixelsHigh = h;
    // A picture fills the unit square, so the lengths of the matrix's two edge vectors are its
    // drawn size in points, whatever the rotation.
    p.drawnWide = m.XLength();
    p.drawnHigh = m.YLength();
    facts_.pictures.push_back(p);
  }

  void Draw(const std::string& name) {
    QPDFObjectHandle x = Resource("/XObject", name);
    if (!x.isStream()) return;
    QPDFObjectHandle dict = x.getDict();
    const std::string subtype = dict.getKey("/Subtype").isName() ? dict.getKey("/Subtype").getName() : "";
    if (subtype == "/Image") {
      // Stencil masks take the colour of the page: their resolution is that
      // of a drawing, not of a photograph.
      if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()) return;
      Place(name.substr(1), IntOf(dict.getKey("/Width")), IntOf(dict.getKey("/Height")));
    } else if (subtype == "/Form" && depth_ < kMaxFormDepth) {
      QPDFObjGen id = x.getObjGen();
      if (road_.count(id)) return;
      const Matrix form = pdf::MatrixOf(dict.getKey("/Matrix")).value_or(Matrix{});
      QPDFObjectHandle res = dict.getKey("/Resources");
      // Marked while the form is being walked and unmarked afterwards: a form that draws itself is
      // stopped, one drawn twice in a row is counted twice.
      road_.insert(id);
      // A point of the form goes through its matrix, then through the CTM.
      ContentWalker inner(facts_, res.isDictionary() ? res : resources_,
                          ctm_.current().After(form), depth_ + 1, road_);
      // An exception is held here so that the drawing stream goes on after a broken form and the
      // mark is removed.
      try {
        QPDFObjectHandle::parseContentStream(x, &inner);
      } catch (const std::exception&) {
        // what was read so far counts
      }
      road_.erase(id);
    }
  }

  void Font(const std::string& name) {
    QPDFObjectHandle font = Resource("/Font", name);
    if (!font.isDictionary()) return;
    std::string base = NameText(font.getKey("/BaseFont"));
    if (base.empty()) base = name.substr(1);
    for (const UsedFont& f : facts_.fonts) {
      if (f.name == base) return;
    }
    facts_.fonts.push_back(UsedFont{base, FontIsEmbedded(font)});
  }

  void InlinePicture() {
    int w = 0, h = 0;
    bool mask = false;
    // Steps by pairs; the bound leaves out a last key without a value. Both the short and the long
    // key names are allowed in inline pictures.
    for (size_t i = 0; i + 1 < inlineDict_.size(); i += 2) {
      if (!inlineDict_[i].isName()) continue;
      const std::string key = inlineDict_[i].getName();
      if (key == "/W" || key == "/Width") w = IntOf(inlineDict_[i + 1]);
      if (key == "/H" || key == "/Height") h = IntOf(inlineDict_[i + 1]);
      if ((key == "/IM" || key == "/ImageMask") && inlineDict_[i + 1].isBool()) {
        mask = inlineDict_[i + 1].getBoolValue();
      }
    }
    if (!mask && w > 0 && h > 0) Place("inline", w, h);
  }

  PageFacts& facts_;
  QPDFObjectHandle resources_;
  int depth_;
  std::set<QPDFObjGen>& road_;
  pdf::MatrixStack ctm_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<QPDFObjectHandle> inlineDict_;
  bool inInline_ = false;
};

}  // namespace

double PlacedPicture::EffectiveDpi() const {
  if (drawnWide <= 0 || drawnHigh <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) return 0;
  // 1200 x 1800 pixels drawn at 288 x 576 points cover 4 x 8 inches, so 300 and 225 dpi, and 225
  // is returned.
  return std::min(pixelsWide / (drawnWide / 72.0), pixelsHigh / (drawnHigh / 72.0));
}

bool FontIsEmbedded(QPDFObjectHandle font) {
  if (!font.isDictionary()) return false;
  QPDFObjectHandle subtype = font.getKey("/Subtype");
  if (subtype.isName() && subtype.getName() == "/Type3") return true;
  if (subtype.isName() && subtype.getName() == "/Type0") {
    QPDFObjectHandle desc = font.getKey("/DescendantFonts");
    if (!desc.isArray() || desc.getArrayNItems() < 1) return false;
    font = desc.getArrayItem(0);
    if (!font.isDictionary()) return false;
  }
  QPDFObjectHandle fd = font.getKey("/FontDescriptor");
  if (!fd.isDictionary()) return false;
  for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
    if (fd.getKey(key).isStream()) return true;
  }
  return false;
}

PageFacts ReadPageFacts(QPDFPageObjectHelper page) {
  PageFacts facts;
  QPDFObjectHandle o = page.getObjectHandle();
  auto media = RectOf(page.getAttribute("/MediaBox", false));
  if (!media) throw std::runtime_error("page without a media box");
  facts.media = *media;
  // Read from the page alone, because unlike the media box these are not inherited from the page
  // tree.
  facts.trim = RectOf(o.getKey("/TrimBox"));
  facts.bleed = RectOf(o.getKey("/BleedBox"));
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (rotate.isInteger()) {
    // The remainder keeps the sign, hence the correction: -90 becomes 270 and three turns, 450
    // becomes 90 and one turn.
    long long r = rotate.getIntValue() % 360;
    if (r < 0) r += 360;
    facts.turns = static_cast<int>(r / 90) % 4;
  }
  std::set<QPDFObjGen> road;
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  ContentWalker walker(facts, resources, Matrix{}, 0, road);
  try {
    page.parseContents(&walker);
  } catch (const std::exception&) {
    // what was read so far counts
  }
  return facts;
}

}  // namespace quarvel::preflight
