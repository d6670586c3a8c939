#include "preflight/page_facts.h"

#include "pdf/content_matrix.h"
#include "pdf/decode_limits.h"
#include "pdf/print_layers.h"
#include "pdf/printed_annotations.h"
#include "preflight/content_scanner.h"
#include "preflight/picture_ink.h"

#include <algorithm>
#include <cmath>
#include <map>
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

int IntOf(const Operand& o) {
  if (o.kind != Operand::Kind::Number || !(o.number >= 0) || o.number > 1e9) return 0;
  return static_cast<int>(o.number);
}

std::string NameText(QPDFObjectHandle o) {
  if (!o.isName()) return "";
  std::string n = o.getName();
  return n.size() > 1 ? n.substr(1) : n;
}

// Nested forms deeper than this are not followed (and no form twice on one
// road), so that a looping or absurd file ends.
constexpr int kMaxFormDepth = 12;
// Drawings of pictures kept per page or form; beyond, further drawings are
// not told apart (a page with this many is not judged by its last ones).
constexpr size_t kMaxPlacements = size_t{1} << 16;

// A picture drawn, with the matrix from its unit square to the space the
// walk started in.
struct Placement {
  std::string name;
  int pixelsWide = 0, pixelsHigh = 0;
  Matrix matrix;
  bool rgb = false;
  double ink = 0;
};

// What a content stream draws, in the space its walk started in.
struct Drawn {
  std::vector<Placement> pictures;
  std::vector<UsedFont> fonts;
  bool paints = false;
  ColourFacts colour;
};

// What is left of the page's decoding bound, shared by its content and forms.
struct Budget {
  int64_t left = pdf::kMaxDecodedStreamBytes;
  bool over = false;
};

// A stream whose filters qpdf cannot undo (an unknown predictor, say)
// reaches the cover as its encoded bytes: there it draws nothing.
bool Undecodable(QPDFObjectHandle stream) {
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  if (!filter.isName() && !(filter.isArray() && filter.getArrayNItems() > 0)) return false;
  bool filterable = false;
  stream.pipeStreamData(nullptr, &filterable, 0, qpdf_dl_specialized, true);
  return !filterable;
}

// Passes one stream's decoded bytes to `scanner`, no further than the budget.
void Scan(QPDFObjectHandle stream, ContentScanner& scanner, Budget& budget) {
  if (budget.over || !stream.isStream() || Undecodable(stream)) return;
  pdf::LimitedPipeline limited("preflight content", &scanner, budget.left);
  try {
    stream.pipeStreamData(&limited, 0, qpdf_dl_specialized, true);
  } catch (const std::exception&) {
    // what was read so far counts
  }
  if (limited.passed() > budget.left) {
    budget.over = true;
    budget.left = 0;
  } else {
    budget.left -= limited.passed();
  }
}

// The operators a walk acts on; the others only end their operands.
enum class Op { kMatrix, kPaint, kDo, kTf, kBI, kID, kEI, kState, kMarked, kOther };

Op Classify(std::string_view op) {
  switch (op.size()) {
    case 1:
      switch (op[0]) {
        case 'q': case 'Q':
          return Op::kMatrix;
        case 'S': case 's': case 'f': case 'F': case 'B': case 'b': case '\'': case '"':
          return Op::kPaint;
        case 'g': case 'G': case 'k': case 'K': case 'w':
          return Op::kState;
        default:
          return Op::kOther;
      }
    case 2:
      switch (op[0] << 8 | op[1]) {
        case 'c' << 8 | 'm':
          return Op::kMatrix;
        case 'D' << 8 | 'o':
          return Op::kDo;
        case 'T' << 8 | 'f':
          return Op::kTf;
        case 'T' << 8 | 'j': case 'T' << 8 | 'J': case 's' << 8 | 'h': case 'f' << 8 | '*':
        case 'B' << 8 | '*': case 'b' << 8 | '*':
          return Op::kPaint;
        case 'B' << 8 | 'I':
          return Op::kBI;
        case 'I' << 8 | 'D':
          return Op::kID;
        case 'E' << 8 | 'I':
          return Op::kEI;
        case 'r' << 8 | 'g': case 'R' << 8 | 'G': case 'c' << 8 | 's': case 'C' << 8 | 'S':
        case 's' << 8 | 'c': case 'S' << 8 | 'C': case 'g' << 8 | 's': case 'T' << 8 | 'r':
        case 'B' << 8 | 'T': case 'T' << 8 | 'm':
          return Op::kState;
        default:
          return Op::kOther;
      }
    case 3:
      if (op == "scn" || op == "SCN") return Op::kState;
      return op == "BDC" || op == "BMC" || op == "EMC" ? Op::kMarked : Op::kOther;
    default:
      return Op::kOther;
  }
}

std::optional<Matrix> SixNumbers(ContentScanner::Operands ops) {
  if (ops.size() != 6) return std::nullopt;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    if (ops[i].kind != Operand::Kind::Number || !std::isfinite(ops[i].number)) return std::nullopt;
    v[i] = ops[i].number;
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// A form read, by the form and (for a form without resources of its own,
// which takes its page's) the page it was read on.
using FormKey = std::pair<QPDFObjGen, QPDFObjGen>;

}  // namespace

struct FormMemo::Forms {
  std::map<FormKey, Drawn> drawn;
  std::map<QPDFObjGen, double> ink;  // of four-colour pictures, sampled once
};

FormMemo::FormMemo() : forms(std::make_unique<Forms>()) {}
FormMemo::~FormMemo() = default;

namespace {

struct Walk {
  FormMemo::Forms& forms;
  Budget& budget;
  QPDFObjGen page;
  std::set<QPDFObjGen> road;
  const pdf::PrintStates* prints = nullptr;
  bool Prints(QPDFObjectHandle oc) const { return !prints || prints->Prints(oc); }
};

class ContentWalker {
 public:
  ContentWalker(Walk& walk, QPDFObjectHandle resources, Matrix start, int depth)
      : walk_(walk),
        resources_(resources),
        depth_(depth),
        ctm_(start),
        colour_(resources, [this](QPDFObjectHandle pattern) { return Pattern(pattern); }) {}

  void operator()(std::string_view op, ContentScanner::Operands operands) {
    switch (Classify(op)) {
      case Op::kMatrix:  // q, Q and cm
        ctm_.Apply(op, op.size() == 2 ? SixNumbers(operands) : std::nullopt);
        if (op == "q") colour_.Save();
        if (op == "Q") colour_.Restore();
        break;
      case Op::kPaint:
        drawn_.paints = true;
        if (!hidden_) colour_.Paint(op, ctm_.current(), operands);
        break;
      case Op::kDo:
        if (operands.size() == 1 && operands[0].kind == Operand::Kind::Name) Draw(operands[0].name);
        break;
      case Op::kMarked:
        Marked(op, operands);
        break;
      case Op::kTf:
        if (operands.size() == 2 && operands[0].kind == Operand::Kind::Name) Font(operands[0].name);
        if (operands.size() == 2 && operands[1].kind == Operand::Kind::Number) colour_.FontSize(operands[1].number);
        break;
      case Op::kBI:
        inlineDict_.clear();
        inInline_ = true;
        break;
      case Op::kID:
        inlineDict_.assign(operands.begin(), operands.end());
        break;
      case Op::kEI:
        if (inInline_) InlinePicture();
        inInline_ = false;
        break;
      case Op::kState:
        colour_.Set(op, operands);
        break;
      case Op::kOther:
        break;
    }
  }

  // What was drawn, once the stream has been read.
  Drawn& drawn() {
    drawn_.colour = std::move(colour_.facts());
    return drawn_;
  }

 private:
  QPDFObjectHandle Resource(const char* kind, const std::string& name) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources_.getKey(kind);
    if (!group.isDictionary()) return QPDFObjectHandle::newNull();
    return group.getKey(name);
  }

  void Place(std::string name, int w, int h, const Matrix& m, const ColourSpace& space, double ink) {
    colour_.facts().AddSpace(space);
    if (drawn_.pictures.size() >= kMaxPlacements) return;
    drawn_.pictures.push_back(Placement{std::move(name), w, h, m, (space.bits & kRGBSpaces) != 0, ink});
  }

  double SampledInk(QPDFObjectHandle picture, const ColourSpace& space) {
    if (space.model != ColourSpace::Model::CMYK) return 0;
    auto [it, fresh] = walk_.forms.ink.emplace(picture.getObjGen(), 0.0);
    if (fresh) it->second = SampledInkPercent(picture);
    return it->second;
  }

  // Marked content of a layer that does not print hides what it holds, to
  // its matching EMC.
  void Marked(std::string_view op, ContentScanner::Operands operands) {
    if (op == "EMC") {
      if (hidden_ > 0) --hidden_;
    } else if (hidden_ > 0) {
      ++hidden_;
    } else if (op == "BDC" && operands.size() == 2 && operands[0].kind == Operand::Kind::Name &&
               operands[0].name == "/OC" && operands[1].kind == Operand::Kind::Name &&
               !walk_.Prints(Resource("/Properties", operands[1].name))) {
      hidden_ = 1;
    }
  }

  void Draw(const std::string& name) {
    QPDFObjectHandle x = Resource("/XObject", name);
    if (!x.isStream()) return;
    QPDFObjectHandle dict = x.getDict();
    // Hidden for printing: the cover draws an empty form in its place. It
    // still counts as painting, as the page's picture may show it.
    if (hidden_ || !walk_.Prints(dict.getKey("/OC"))) {
      drawn_.paints = true;
      return;
    }
    const std::string subtype = dict.getKey("/Subtype").isName() ? dict.getKey("/Subtype").getName() : "";
    if (subtype == "/Image") {
      drawn_.paints = true;
      // Stencil masks take the colour of the page: their resolution is that
      // of a drawing, not of a photograph.
      if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()) {
        colour_.PaintMask();
        return;
      }
      const ColourSpace space = ReadColourSpace(dict.getKey("/ColorSpace"));
      Place(name.substr(1), IntOf(dict.getKey("/Width")), IntOf(dict.getKey("/Height")), ctm_.current(), space,
            SampledInk(x, space));
    } else if (subtype == "/Form") {
      DrawForm(x, dict);
    }
  }

  // A printed annotation's appearance, drawn at its rectangle.
 public:
  void Appearance(pdf::PrintedAnnotation annotation) {
    if (!annotation.appearance.isStream() || !walk_.Prints(annotation.visibility)) return;
    const QPDFObjectHandle::Matrix& m = annotation.place;
    ctm_.Apply("q", std::nullopt);
    ctm_.Apply("cm", Matrix{m.a, m.b, m.c, m.d, m.e, m.f});
    DrawForm(annotation.appearance, annotation.appearance.getDict());
    ctm_.Apply("Q", std::nullopt);
  }

 private:
  void DrawForm(QPDFObjectHandle x, QPDFObjectHandle dict) {
    if (depth_ < kMaxFormDepth) {
      const Drawn* form = Form(x, dict);
      if (!form) return;
      drawn_.paints = drawn_.paints || form->paints;
      colour_.facts().Merge(form->colour, Scale(ctm_.current()));
      for (const Placement& p : form->pictures) {
        if (drawn_.pictures.size() >= kMaxPlacements) break;
        // A point of the form goes through its placement, then through the CTM.
        drawn_.pictures.push_back(
            Placement{p.name, p.pixelsWide, p.pixelsHigh, ctm_.current().After(p.matrix), p.rgb, p.ink});
      }
      for (const UsedFont& f : form->fonts) AddFont(f);
    }
  }

  // What the form draws in the space it is drawn in, read once per memo.
  const Drawn* Form(QPDFObjectHandle x, QPDFObjectHandle dict) {
    const QPDFObjGen id = x.getObjGen();
    if (walk_.road.count(id)) return nullptr;
    QPDFObjectHandle res = dict.getKey("/Resources");
    const FormKey key{id, res.isDictionary() ? QPDFObjGen() : walk_.page};
    auto it = walk_.forms.drawn.find(key);
    if (it != walk_.forms.drawn.end()) return &it->second;
    const Matrix form = pdf::MatrixOf(dict.getKey("/Matrix")).value_or(Matrix{});
    walk_.road.insert(id);
    ContentWalker inner(walk_, res.isDictionary() ? res : resources_, form, depth_ + 1);
    ContentScanner scanner([&inner](std::string_view op, ContentScanner::Operands ops) { inner(op, ops); });
    Scan(x, scanner, walk_.budget);
    walk_.road.erase(id);
    return &(walk_.forms.drawn[key] = std::move(inner.drawn()));
  }

  // A tiling pattern's content, read as a form: in its own space, which is
  // the page's, whatever matrix it is painted under.
  const ColourFacts* Pattern(QPDFObjectHandle pattern) {
    if (depth_ >= kMaxFormDepth) return nullptr;
    const Drawn* drawn = Form(pattern, pattern.getDict());
    return drawn ? &drawn->colour : nullptr;
  }

  void AddFont(const UsedFont& font) {
    for (const UsedFont& f : drawn_.fonts) {
      if (f.name == font.name) return;
    }
    drawn_.fonts.push_back(font);
  }

  void Font(const std::string& name) {
    if (!fontsSeen_.insert(name).second) return;
    QPDFObjectHandle font = Resource("/Font", name);
    if (!font.isDictionary()) return;
    std::string base = NameText(font.getKey("/BaseFont"));
    if (base.empty()) base = name.substr(1);
    AddFont(UsedFont{base, FontIsEmbedded(font)});
  }

  void InlinePicture() {
    drawn_.paints = true;
    if (hidden_) return;
    int w = 0, h = 0;
    bool mask = false;
    ColourSpace space;
    for (size_t i = 0; i + 1 < inlineDict_.size(); i += 2) {
      if (inlineDict_[i].kind != Operand::Kind::Name) continue;
      const std::string& key = inlineDict_[i].name;
      if (key == "/CS" || key == "/ColorSpace") space = colour_.InlinePictureSpace(inlineDict_[i + 1]);
      if (key == "/W" || key == "/Width") w = IntOf(inlineDict_[i + 1]);
      if (key == "/H" || key == "/Height") h = IntOf(inlineDict_[i + 1]);
      if ((key == "/IM" || key == "/ImageMask") && inlineDict_[i + 1].kind == Operand::Kind::Bool) {
        mask = inlineDict_[i + 1].truth;
      }
    }
    if (mask) colour_.PaintMask();
    if (!mask && w > 0 && h > 0) Place("inline", w, h, ctm_.current(), space, 0);
  }

  Walk& walk_;
  QPDFObjectHandle resources_;
  int depth_;
  pdf::MatrixStack ctm_;
  Drawn drawn_;
  std::set<std::string> fontsSeen_;
  std::vector<Operand> inlineDict_;
  bool inInline_ = false;
  int hidden_ = 0;  // open marked content from a hidden layer's onwards
  ColourTracker colour_;
};

}  // namespace

double PlacedPicture::EffectiveDpi() const {
  if (drawnWide <= 0 || drawnHigh <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) return 0;
  // 1200 x 1800 pixels drawn at 288 x 576 points cover 4 x 8 inches, so 300 and 225 dpi, and 225
  // is returned.
  return std::min(pixelsWide / (drawnWide / 72.0), pixelsHigh / (drawnHigh / 72.0));
}

PageFacts ReadPageFacts(QPDFPageObjectHelper page, FormMemo* memo) {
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
  FormMemo own;
  Budget budget;
  Walk walk{memo ? *memo->forms : *own.forms, budget, o.getObjGen(), {}, memo ? memo->prints : nullptr};
  ContentWalker walker(walk, page.getAttribute("/Resources", false), Matrix{}, 0);
  ContentScanner scanner([&walker](std::string_view op, ContentScanner::Operands ops) { walker(op, ops); });
  // The page's streams read as one: they divide only between tokens.
  QPDFObjectHandle contents = o.getKey("/Contents");
  if (contents.isArray()) {
    for (QPDFObjectHandle& part : contents.getArrayAsVector()) Scan(part, scanner, budget);
  } else {
    Scan(contents, scanner, budget);
  }
  // Printed annotations, as the cover draws them: after the content, in
  // the page's own space and a fresh graphics state.
  std::vector<Drawn*> drawings{&walker.drawn()};
  std::optional<ContentWalker> annotations;
  for (pdf::PrintedAnnotation& a : pdf::PrintedAnnotations(o)) {
    if (!annotations) annotations.emplace(walk, page.getAttribute("/Resources", false), Matrix{}, 0);
    annotations->Appearance(a);
  }
  if (annotations) drawings.push_back(&annotations->drawn());
  for (Drawn* drawn : drawings) {
    for (const Placement& p : drawn->pictures) {
      facts.pictures.push_back(
          PlacedPicture{p.name, p.pixelsWide, p.pixelsHigh, p.matrix.XLength(), p.matrix.YLength(), p.rgb, p.ink});
    }
    for (UsedFont& f : drawn->fonts) {
      auto same = [&](const UsedFont& g) { return g.name == f.name; };
      if (std::none_of(facts.fonts.begin(), facts.fonts.end(), same)) facts.fonts.push_back(std::move(f));
    }
    facts.paints = facts.paints || drawn->paints;
    facts.colour.Merge(drawn->colour, 1);
  }
  facts.overDecodeLimit = budget.over;
  return facts;
}

}  // namespace quarvel::preflight
