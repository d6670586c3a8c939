#include "render/page_picture_uses.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>

#include "pdf/content_matrix.h"

namespace quarvel {

namespace {

// The XObjects a content stream draws with Do, each with the largest size
// (in page points) its unit square takes along each of its sides; operators
// other than q, Q, cm and Do are passed over.
class Placements : public QPDFObjectHandle::ParserCallbacks {
 public:
  using QPDFObjectHandle::ParserCallbacks::handleObject;
  using Use = DrawnXObject;

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (!ctm_.Apply(op, operands_) && op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
      note(operands_[0].getName());
    }
    operands_.clear();
  }
  void handleEOF() override { ended_ = true; }

  bool ended() const { return ended_; }
  const std::vector<Use>& uses() const { return uses_; }

 private:
  void note(const std::string& name) {
    const double across = ctm_.current().XLength();
    const double down = ctm_.current().YLength();
    for (Use& u : uses_) {
      if (u.name == name) {
        u.across = std::max(u.across, across);
        u.down = std::max(u.down, down);
        return;
      }
    }
    uses_.push_back({name, across, down});
  }
  std::vector<QPDFObjectHandle> operands_;
  pdf::MatrixStack ctm_;
  std::vector<Use> uses_;
  bool ended_ = false;
};

// Four numbers, put in order (x1 < x2, y1 < y2); false for anything else.
bool ReadBox(QPDFObjectHandle box, double out[4]) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = box.getArrayItem(i);
    if (!n.isNumber()) return false;
    out[i] = n.getNumericValue();
    if (!std::isfinite(out[i])) return false;
  }
  if (out[0] > out[2]) std::swap(out[0], out[2]);
  if (out[1] > out[3]) std::swap(out[1], out[3]);
  return true;
}

// The page's size in points with its own rotation, as poppler reads it: the
// crop box (or the media box) cut to the media box, turned by an integer
// /Rotate in quarter turns. False where poppler might read it otherwise.
bool ReadPageSize(QPDFPageObjectHelper& page, double* width, double* height) {
  double media[4];
  if (!ReadBox(page.getAttribute("/MediaBox", false), media)) return false;
  double crop[4] = {media[0], media[1], media[2], media[3]};
  QPDFObjectHandle cropBox = page.getAttribute("/CropBox", false);
  if (!cropBox.isNull() && !ReadBox(cropBox, crop)) return false;
  for (int i = 0; i < 4; ++i) crop[i] = std::clamp(crop[i], media[i % 2], media[2 + i % 2]);
  double w = crop[2] - crop[0], h = crop[3] - crop[1];
  if (w < 1 || h < 1) return false;
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (!rotate.isNull()) {
    if (!rotate.isInteger()) return false;
    long long turn = rotate.getIntValue() % 360;
    if (turn % 90 != 0) return false;
    if (turn % 180 != 0) std::swap(w, h);
  }
  *width = w;
  *height = h;
  return true;
}

}  // namespace

int SampleComponents(QPDFObjectHandle space, QPDFObjectHandle resources) {
  if (space.isName() && resources.isDictionary()) {
    QPDFObjectHandle named = resources.getKey("/ColorSpace");
    if (named.isDictionary() && named.hasKey(space.getName())) space = named.getKey(space.getName());
  }
  if (space.isArray() && space.getArrayNItems() == 1) space = space.getArrayItem(0);
  if (space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/G")) return 1;
  if (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/RGB")) return 3;
  if (space.isNameAndEquals("/DeviceCMYK") || space.isNameAndEquals("/CMYK")) return 4;
  if (!space.isArray() || space.getArrayNItems() < 2) return 0;
  QPDFObjectHandle family = space.getArrayItem(0);
  if (family.isNameAndEquals("/CalGray")) return 1;
  if (family.isNameAndEquals("/CalRGB") || family.isNameAndEquals("/Lab")) return 3;
  if (family.isNameAndEquals("/ICCBased")) {
    QPDFObjectHandle profile = space.getArrayItem(1);
    if (!profile.isStream()) return 0;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (!n.isInteger()) return 0;
    const long long count = n.getIntValue();
    return count == 1 || count == 3 || count == 4 ? static_cast<int>(count) : 0;
  }
  return 0;
}

namespace {

// The PNG predictor of a Flate picture's decoding parameters: none (false)
// or PNG rows of exactly the picture's pixels (true); anything else, such as
// the TIFF predictor, cannot be read here.
bool ReadPredictor(QPDFObjectHandle parms, const PictureUse& p, bool* png) {
  *png = false;
  if (parms.isNull()) return true;
  if (!parms.isDictionary()) return false;
  auto number = [&](const char* key, long long fallback) {
    QPDFObjectHandle v = parms.getKey(key);
    return v.isInteger() ? v.getIntValue() : v.isNull() ? fallback : -1;
  };
  const long long predictor = number("/Predictor", 1);
  if (predictor == 1) return true;
  if (predictor < 10 || predictor > 15) return false;
  if (number("/Colors", 1) != p.components || number("/BitsPerComponent", 8) != 8 || number("/Columns", 1) != p.width) {
    return false;
  }
  *png = true;
  return true;
}

// A JPEG or Flate picture whose samples stand for themselves: eight bits per
// component of a colour space without a palette, no colour-key mask, no
// JPEG decoding parameters.
bool Reducible(QPDFObjectHandle image, QPDFObjectHandle resources, PictureUse& p) {
  if (!image.isStream()) return false;
  QPDFObjectHandle d = image.getDict();
  if (!d.getKey("/Subtype").isNameAndEquals("/Image")) return false;
  QPDFObjectHandle mask = d.getKey("/ImageMask");
  if (!mask.isNull() && !(mask.isBool() && !mask.getBoolValue())) return false;
  if (d.hasKey("/Mask") && !d.getKey("/Mask").isNull()) return false;
  QPDFObjectHandle bits = d.getKey("/BitsPerComponent");
  if (!bits.isInteger() || bits.getIntValue() != 8) return false;
  QPDFObjectHandle w = d.getKey("/Width"), h = d.getKey("/Height");
  if (!w.isInteger() || !h.isInteger()) return false;
  if (w.getIntValue() < 1 || h.getIntValue() < 1 || w.getIntValue() > 65500 || h.getIntValue() > 65500) return false;
  p.components = SampleComponents(d.getKey("/ColorSpace"), resources);
  if (p.components == 0) return false;
  p.width = static_cast<int>(w.getIntValue());
  p.height = static_cast<int>(h.getIntValue());
  QPDFObjectHandle filter = d.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  QPDFObjectHandle parms = d.getKey("/DecodeParms");
  if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
  if (filter.isNameAndEquals("/DCTDecode")) {
    p.jpeg = true;
    return parms.isNull();
  }
  if (filter.isNameAndEquals("/FlateDecode")) {
    p.jpeg = false;
    return ReadPredictor(parms, p, &p.pngPredictor);
  }
  return false;
}

}  // namespace

PagePictureUses FindPictureUses(QPDFObjectHandle page) {
  PagePictureUses use;
  QPDFPageObjectHelper helper(page);
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isNull() && !(annots.isArray() && annots.getArrayNItems() == 0)) return use;
  QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
  QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
  if (!xobjects.isDictionary() || !ReadPageSize(helper, &use.width, &use.height)) return use;
  Placements placements;
  helper.parseContents(&placements);
  for (const DrawnXObject& u : placements.uses()) {
    PictureUse p{u.name, xobjects.getKey(u.name), 0, 0, 0, u.across, u.down};
    if (Reducible(p.stream, resources, p)) use.pictures.push_back(std::move(p));
  }
  use.usable = placements.ended() && !use.pictures.empty();
  return use;
}

std::vector<DrawnXObject> FindDrawnXObjects(QPDFObjectHandle page) {
  Placements placements;
  QPDFPageObjectHelper(page).parseContents(&placements);
  return placements.uses();
}

}  // namespace quarvel
