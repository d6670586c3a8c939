#include "preflight/page_facts.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace quarvel::preflight {
namespace {

// A PDF matrix [a b c d e f]; points map as (x, y) -> (ax + cy + e, bx + dy + f).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix applied after `m` (PDF's m x this).
  Matrix After(const Matrix& m) const {
    return Matrix{m.a * a + m.b * c,       m.a * b + m.b * d,       m.c * a + m.d * c,
                  m.c * b + m.d * d,       m.e * a + m.f * c + e,   m.e * b + m.f * d + f};
  }
};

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
      : facts_(facts), resources_(resources), depth_(depth), road_(road) {
    stack_.push_back(ctm);
  }

  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      if (operands_.size() < 64) operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    if (op == "q") {
      if (stack_.size() < 1000) stack_.push_back(stack_.back());
    } else if (op == "Q") {
      if (stack_.size() > 1) stack_.pop_back();
    } else if (op == "cm" && operands_.size() == 6) {
      double v[6];
      bool ok = true;
      for (int i = 0; i < 6; ++i) ok = ok && NumberOf(operands_[i], v[i]);
      if (ok) stack_.back() = stack_.back().After(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]});
    } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
      Draw(operands_[0].getName());
    } else if (op == "Tf" && operands_.size() == 2 && operands_[0].isName()) {
      Font(operands_[0].getName());
    } else if (op == "BI") {
      inlineDict_.clear();
      inInline_ = true;
    } else if (op == "ID") {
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
    const Matrix& m = stack_.back();
    PlacedPicture p;
    p.name = std::move(name);
    p.pixelsWide = w;
    p.pixelsHigh = h;
    p.drawnWide = std::hypot(m.a, m.b);
    p.drawnHigh = std::hypot(m.c, m.d);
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
      Matrix form;
      QPDFObjectHandle m = dict.getKey("/Matrix");
      if (m.isArray() && m.getArrayNItems() == 6) {
        double v[6];
        bool ok = true;
        for (int i = 0; i < 6; ++i) ok = ok && NumberOf(m.getArrayItem(i), v[i]);
        if (ok) form = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
      }
      QPDFObjectHandle res = dict.getKey("/Resources");
      road_.insert(id);
      // A point of the form goes through its matrix, then through the CTM.
      ContentWalker inner(facts_, res.isDictionary() ? res : resources_,
                          stack_.back().After(form), depth_ + 1, road_);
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
  std::vector<Matrix> stack_;
  std::vector<QPDFObjectHandle> operands_;
  std::vector<QPDFObjectHandle> inlineDict_;
  bool inInline_ = false;
};

}  // namespace

double PlacedPicture::EffectiveDpi() const {
  if (drawnWide <= 0 || drawnHigh <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) return 0;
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
  facts.trim = RectOf(o.getKey("/TrimBox"));
  facts.bleed = RectOf(o.getKey("/BleedBox"));
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (rotate.isInteger()) {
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
