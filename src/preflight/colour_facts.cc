/*
 * Follows the colour state of one content stream and folds what is painted into running facts. Set
 * and FontSize change the top of a state stack, Save and Restore push and pop it, and Paint and
 * PaintMask read it, so calls must come in stream order. Choosing a colour records nothing until
 * something is painted with it. Colours point at spaces held in function statics or in the
 * tracker's map, so copying a state is cheap but those spaces must stay put.
 */
#include "preflight/colour_facts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quarvel::preflight {
namespace {

using Model = ColourSpace::Model;

// Spot colours told apart per page; a page with more names no one reads.
constexpr size_t kMaxSpots = 64;
// Resource spaces kept per stream; names past them (which only a hostile
// file uses) count as spaces not understood.
constexpr size_t kMaxNamedSpaces = 1024;

// The statics live as long as the process, so callers may keep the address. Any name not listed
// gives the default-built space.
const ColourSpace& Device(std::string_view name) {
  static const ColourSpace kGray = DeviceSpace("/DeviceGray");
  static const ColourSpace kRGB = DeviceSpace("/DeviceRGB");
  static const ColourSpace kCMYK = DeviceSpace("/DeviceCMYK");
  static const ColourSpace kPattern = DeviceSpace("/Pattern");
  static const ColourSpace kUnknown;
  if (name == "/DeviceGray") return kGray;
  if (name == "/DeviceRGB") return kRGB;
  if (name == "/DeviceCMYK") return kCMYK;
  if (name == "/Pattern") return kPattern;
  return kUnknown;
}

bool IsNumber(const Operand& o) { return o.kind == Operand::Kind::Number && std::isfinite(o.number); }

// A missing dictionary at either level becomes a null object, so callers need only test the type
// of the result.
QPDFObjectHandle Resource(QPDFObjectHandle resources, const char* kind, const std::string& name) {
  if (!resources.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle group = resources.getKey(kind);
  if (!group.isDictionary()) return QPDFObjectHandle::newNull();
  return group.getKey(name);
}

int IntKey(QPDFObjectHandle dict, const char* key) {
  QPDFObjectHandle v = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
  return v.isInteger() ? static_cast<int>(v.getIntValue()) : 0;
}

}  // namespace

void ColourFacts::AddSpots(const std::vector<std::string>& names) {
  for (const std::string& spot : names) {
    // The cap also bounds the linear duplicate search below.
    if (spots.size() >= kMaxSpots) break;
    if (std::find(spots.begin(), spots.end(), spot) == spots.end()) spots.push_back(spot);
  }
}

void ColourFacts::AddSpace(const ColourSpace& space) {
  spaces |= space.bits;
  AddSpots(space.spots);
}

// Lengths scale but ink, a percentage, does not: 12 point text in a form drawn at 0.5 counts as 6.
// Keep the argument order of std::min: an unseen length (infinity) times a scale of 0 is NaN, and
// the first argument then survives.
void ColourFacts::Merge(const ColourFacts& inner, double scale) {
  spaces |= inner.spaces;
  AddSpots(inner.spots);
  smallestRichBlackText = std::min(smallestRichBlackText, inner.smallestRichBlackText * scale);
  smallestManyPlateText = std::min(smallestManyPlateText, inner.smallestManyPlateText * scale);
  thinnestLine = std::min(thinnestLine, inner.thinnestLine * scale);
  mostInk = std::max(mostInk, inner.mostInk);
}

// The absolute value handles mirroring, where the determinant is negative. Stretching 4 by 1 gives
// 2, the geometric mean.
double Scale(const pdf::Matrix& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

ColourTracker::ColourTracker(QPDFObjectHandle resources, PatternFacts pattern)
    : resources_(resources), pattern_(std::move(pattern)) {
  State start;
  // Both colours need a space from the start, because Use dereferences it unchecked. The zero
  // value in gray is black.
  start.fill.space = start.stroke.space = &Device("/DeviceGray");
  state_.push_back(start);
}

ColourTracker::~ColourTracker() = default;

void ColourTracker::Save() {
  if (state_.size() < pdf::kMostSavedStates) state_.push_back(state_.back());
}

void ColourTracker::Restore() {
  // The bottom state stays even after a surplus Q, so state_.back() is valid everywhere.
  if (state_.size() > 1) state_.pop_back();
}

const ColourSpace* ColourTracker::Named(const std::string& name) {
  auto it = named_.find(name);
  if (it != named_.end()) return &it->second;
  return Keep(name, ReadColourSpace(Resource(resources_, "/ColorSpace", name)));
}

const ColourSpace* ColourTracker::Keep(const std::string& key, ColourSpace space) {
  if (named_.size() >= kMaxNamedSpaces) return &Device("");
  // Map entries do not move when others are added, so the returned pointer stays good. Switching
  // to a container that relocates its elements would leave colours dangling.
  return &(named_[key] = std::move(space));
}

void ColourTracker::SetSpace(Colour& c, const Operand& name) {
  if (name.kind != Operand::Kind::Name) return;
  const ColourSpace& device = Device(name.name);
  c = Colour{};
  // Device names win over resources of the same name.
  c.space = device.model != Model::Unknown ? &device : Named(name.name);
  // The initial colour: black for the device spaces, full tint for inks.
  const bool inks = c.space->model == Model::Separation || c.space->model == Model::DeviceN;
  // Kept between 1 and 8, the size of `values`.
  c.count = std::min(std::max(c.space->components, 1), 8);
  for (int i = 0; i < c.count; ++i) c.values[i] = inks ? 1.0f : 0.0f;
  // Four-colour black is 0 0 0 1, as all zeros would be bare paper.
  if (c.space->model == Model::CMYK) c.values[3] = 1;
}

void ColourTracker::SetValues(Colour& c, ContentScanner::Operands ops) {
  c.count = 0;
  for (const Operand& o : ops) {
    if (IsNumber(o) && c.count < 8) c.values[c.count++] = static_cast<float>(o.number);
  }
  // Cleared before the early return, so a previous pattern cannot linger behind a plain colour.
  c.pattern = nullptr;
  c.shading = nullptr;
  if (c.space->model != Model::Pattern || ops.empty() || ops.back().kind != Operand::Kind::Name) return;
  const std::string& name = ops.back().name;
  QPDFObjectHandle pattern = Resource(resources_, "/Pattern", name);
  if (!pattern.isDictionary() && !pattern.isStream()) return;
  QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
  // Type 2 is a shading pattern, of which only the colour space is kept; a tiling pattern is a
  // stream whose content facts come from the callback.
  if (IntKey(dict, "/PatternType") == 2) {
    QPDFObjectHandle shading = dict.getKey("/Shading");
    QPDFObjectHandle sd = shading.isStream() ? shading.getDict() : shading;
    // The leading blank keeps these keys apart from resource names, which start with a slash.
    if (sd.isDictionary()) c.shading = Keep(" pattern " + name, ReadColourSpace(sd.getKey("/ColorSpace")));
  } else if (pattern.isStream() && pattern_) {
    c.pattern = pattern_(pattern);
  }
}

void ColourTracker::SetDevice(Colour& c, const ColourSpace* space, ContentScanner::Operands ops) {
  c = Colour{};
  // The space must be set before SetValues, which reads its model.
  c.space = space;
  SetValues(c, ops);
}

void ColourTracker::Set(std::string_view op, ContentScanner::Operands ops) {
  State& s = state_.back();
  // Upper case selects the stroke colour, as in "RG" against "rg". "BT", "Tm" and "Tr" match too,
  // but their branches leave `c` alone.
  const bool stroke = !op.empty() && op[0] >= 'A' && op[0] <= 'Z';
  Colour& c = stroke ? s.stroke : s.fill;
  if (op == "g" || op == "G") {
    SetDevice(c, &Device("/DeviceGray"), ops);
  } else if (op == "rg" || op == "RG") {
    SetDevice(c, &Device("/DeviceRGB"), ops);
  } else if (op == "k" || op == "K") {
    SetDevice(c, &Device("/DeviceCMYK"), ops);
  } else if (op == "cs" || op == "CS") {
    if (ops.size() == 1) SetSpace(c, ops[0]);
  } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
    SetValues(c, ops);
  } else if (op == "w") {
    if (ops.size() == 1 && IsNumber(ops[0])) s.lineWidth = std::fabs(ops[0].number);
  } else if (op == "gs") {
    if (ops.size() == 1 && ops[0].kind == Operand::Kind::Name) GraphicsState(ops[0].name);
  } else if (op == "Tr") {
    if (ops.size() == 1 && IsNumber(ops[0])) s.render = static_cast<int>(ops[0].number);
  } else if (op == "BT") {
    text_ = pdf::Matrix{};
  } else if (op == "Tm") {
    if (ops.size() == 6 && std::all_of(ops.begin(), ops.end(), IsNumber)) {
      // The offsets are dropped since only the scale is used, to find the text size.
      text_ = pdf::Matrix{ops[0].number, ops[1].number, ops[2].number, ops[3].number, 0, 0};
    }
  }
}

void ColourTracker::GraphicsState(const std::string& name) {
  QPDFObjectHandle gs = Resource(resources_, "/ExtGState", name);
  if (!gs.isDictionary()) return;
  QPDFObjectHandle width = gs.getKey("/LW");
  if (width.isNumber() && std::isfinite(width.getNumericValue())) {
    state_.back().lineWidth = std::fabs(width.getNumericValue());
  }
}

void ColourTracker::Use(const Colour& c) {
  facts_.AddSpace(*c.space);
  if (c.shading) facts_.AddSpace(*c.shading);
  // Scale 1 takes the pattern's lengths as they are, whatever the current matrix.
  if (c.pattern) facts_.Merge(*c.pattern, 1);
}

void ColourTracker::Fill(const Colour& c) {
  Use(c);
  // Strokes call Use directly, so their own values do not count towards the most ink.
  facts_.mostInk = std::max(facts_.mostInk, InkPercent(*c.space, c.values, c.count));
}

void ColourTracker::Paint(std::string_view op, const pdf::Matrix& ctm, ContentScanner::Operands ops) {
  const State& s = state_.back();
  if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") return Text(ctm);
  if (op == "sh") {
    if (ops.size() != 1 || ops[0].kind != Operand::Kind::Name) return;
    QPDFObjectHandle shading = Resource(resources_, "/Shading", ops[0].name);
    QPDFObjectHandle sd = shading.isStream() ? shading.getDict() : shading;
    // A shading brings its own colours, so the current fill plays no part.
    if (sd.isDictionary()) facts_.AddSpace(ReadColourSpace(sd.getKey("/ColorSpace")));
    return;
  }
  // Matching on the first letter covers variants such as "f*" and "B*". `op` must be a non-empty
  // painting operator: "BT" here would count as fill and stroke.
  const bool strokes = op == "S" || op == "s" || op[0] == 'B' || op[0] == 'b';
  const bool fills = op[0] == 'f' || op[0] == 'F' || op[0] == 'B' || op[0] == 'b';
  if (fills) Fill(s.fill);
  if (strokes) {
    Use(s.stroke);
    // Width 2 under a matrix of scale 0.5 counts as 1; width 0 stays 0.
    facts_.thinnestLine = std::min(facts_.thinnestLine, s.lineWidth * Scale(ctm));
  }
}

void ColourTracker::PaintMask() { Fill(state_.back().fill); }

void ColourTracker::Text(const pdf::Matrix& ctm) {
  const State& s = state_.back();
  const int mode = s.render;
  if (mode < 0 || mode > 6 || mode == 3) return;  // 3 and 7 draw nothing
  // Modes 4 to 6 paint like 0 to 2 and also add to the clipping path.
  const bool fills = mode == 0 || mode == 2 || mode == 4 || mode == 6;
  const bool strokes = mode == 1 || mode == 2 || mode == 5 || mode == 6;
  if (fills) Fill(s.fill);
  if (strokes) Use(s.stroke);
  // Font size 1 with a text matrix of scale 12 and a page scale of 0.5 gives 6 points.
  const double size = std::fabs(s.fontSize) * Scale(text_) * Scale(ctm);
  // Written this way round to reject NaN as well as zero, which would otherwise become the
  // smallest text.
  if (!(size > 0)) return;
  // Text both filled and stroked is judged by its fill.
  const Colour& c = fills ? s.fill : s.stroke;
  // A pattern has no single set of values from which to tell the plates.
  if (c.pattern || c.shading) return;
  switch (PlatesOf(*c.space, c.values, c.count)) {
    case Plates::RichBlack:
      facts_.smallestRichBlackText = std::min(facts_.smallestRichBlackText, size);
      break;
    case Plates::Many:
      facts_.smallestManyPlateText = std::min(facts_.smallestManyPlateText, size);
      break;
    default:
      break;
  }
}

ColourSpace ColourTracker::InlinePictureSpace(const Operand& space) {
  if (space.kind != Operand::Kind::Name) return ColourSpace{};
  ColourSpace device = DeviceSpace(space.name);
  if (device.model != Model::Unknown) return device;
  // Goes through the same cache as the "cs" operator, so a space used by both is read once.
  return *Named(space.name);
}

}  // namespace quarvel::preflight
