/*
 * Measures what a page would make poppler decode before it is drawn: first its content, then the
 * declared sizes of its pictures against budgets that grow with area. CheckPageDecoding judges the
 * large pictures the content draws itself, then sends each form's resources through CheckForms.
 * DeclaredBytes gives the sizes and BudgetFor the allowances for both steps. The first picture
 * over its budget is kept in one Largest record, which ends the search and supplies the error's
 * numbers.
 */
#include "render/page_bounds.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "pdf/decode_errors.h"
#include "pdf/decode_limits.h"
#include "pdf/page_contents.h"
#include "render/page_picture_uses.h"

namespace quarvel {
namespace {

// Forms inside forms deeper than this are not followed (poppler stops
// sooner).
constexpr int kMostFormDepth = 32;

// A picture's samples as declared, in bytes; its soft mask is decoded with it.
double DeclaredBytes(QPDFObjectHandle image, QPDFObjectHandle resources, int depth = 0) {
  QPDFObjectHandle d = image.getDict();
  QPDFObjectHandle w = d.getKey("/Width"), h = d.getKey("/Height");
  if (!w.isNumber() || !h.isNumber()) return 0;
  const double width = std::max(0.0, w.getNumericValue()), height = std::max(0.0, h.getNumericValue());
  QPDFObjectHandle mask = d.getKey("/ImageMask");
  const bool stencil = mask.isBool() && mask.getBoolValue();
  QPDFObjectHandle bitsKey = d.getKey("/BitsPerComponent");
  // A stencil has one bit per sample whatever depth it declares. A missing depth counts as 8, and
  // a declared one is held within 1..16, so a zero cannot make a picture count as empty.
  const double bits = stencil ? 1 : bitsKey.isNumber() ? std::clamp(bitsKey.getNumericValue(), 1.0, 16.0) : 8;
  QPDFObjectHandle space = d.getKey("/ColorSpace");
  int components = stencil ? 1 : SampleComponents(space, resources);
  if (components == 0) {
    // A palette or a single colourant has one component per sample; any
    // other space is taken at its widest.
    QPDFObjectHandle family = space.isArray() && space.getArrayNItems() > 0 ? space.getArrayItem(0) : space;
    const bool single = family.isNameAndEquals("/Indexed") || family.isNameAndEquals("/I") ||
                        family.isNameAndEquals("/Separation");
    components = single ? 1 : 4;
    // A /DeviceN space lists its colourants in its second element, one component each: two names
    // give 2 instead of the 4 assumed above.
    if (family.isNameAndEquals("/DeviceN") && space.getArrayNItems() > 1 && space.getArrayItem(1).isArray()) {
      components = std::max(1, space.getArrayItem(1).getArrayNItems());
    }
  }
  // Each row is rounded up to whole bytes before the height is applied: a stencil 10 wide and 3
  // high takes 2 bytes a row, 6 in all. The sum is kept in a double, so huge declared sizes do not
  // wrap around.
  double bytes = std::ceil(width * components * bits / 8) * height;
  QPDFObjectHandle smask = d.getKey("/SMask");
  // The mask is measured with depth 1, so its own /SMask is not followed and a mask that refers to
  // itself ends here.
  if (smask.isStream() && depth == 0) bytes += DeclaredBytes(smask, resources, 1);
  return bytes;
}

int64_t BudgetFor(double squarePoints) {
  const double budget = static_cast<double>(pdf::kPictureBytesPerSquarePoint) * std::max(0.0, squarePoints);
  // Converting a double beyond the range of int64_t is undefined, so a huge or infinite budget
  // becomes INT64_MAX before the cast is reached.
  if (!(budget < 9e18)) return INT64_MAX;
  return std::max(pdf::kMinPictureBudget, static_cast<int64_t>(budget));
}

// A fresh record is not over, since 0 > 0 is false, so over() also tells whether a picture has
// been found yet.
struct Largest {
  double bytes = 0;
  int64_t budget = 0;
  bool over() const { return bytes > static_cast<double>(budget); }
};

// The pictures of `resources` and of the forms they hold, each against
// `budget`; the first picture over its budget is kept in `worst`.
void CheckForms(QPDFObjectHandle resources, int64_t budget, int depth, std::set<QPDFObjGen>& seen,
                Largest& worst) {
  if (!resources.isDictionary() || depth > kMostFormDepth || worst.over()) return;
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return;
  for (const std::string& name : xobjects.getKeys()) {
    QPDFObjectHandle x = xobjects.getKey(name);
    // An object already in `seen` is skipped, which ends cycles of forms that hold each other and
    // spares shared ones a second visit.
    if (!x.isStream() || (x.isIndirect() && !seen.insert(x.getObjGen()).second)) continue;
    QPDFObjectHandle subtype = x.getDict().getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
      const double bytes = DeclaredBytes(x, resources);
      if (bytes > static_cast<double>(budget)) worst = Largest{bytes, budget};
    } else if (subtype.isNameAndEquals("/Form")) {
      // The budget is passed down unchanged: nested forms are held to the page's area too, not to
      // their own.
      CheckForms(x.getDict().getKey("/Resources"), budget, depth + 1, seen, worst);
    }
    if (worst.over()) return;
  }
}

// A missing or malformed box, or an area that is not finite, gives 0, which BudgetFor raises to
// the least budget. A box of 612 x 792 points gives 484704.
double PageArea(QPDFPageObjectHelper& page) {
  QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
  if (!box.isRectangle()) return 0;
  QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  const double area = std::fabs((r.urx - r.llx) * (r.ury - r.lly));
  return std::isfinite(area) ? area : 0;
}

}  // namespace

Status CheckPageDecoding(QPDFObjectHandle page, const std::string& path, int pageNo) {
  try {
    // This must come before FindDrawnXObjects, which goes through the content again: by then the
    // content is known to stay within the limit.
    pdf::BoundedContentSize(page);
  } catch (const pdf::DecodeLimitExceeded& e) {
    return pdf::ContentTooLargeError(path, pageNo, e.limit());
  } catch (const std::exception&) {
    return Status::Ok();  // left to poppler
  }
  try {
    QPDFPageObjectHelper helper(page);
    QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
    QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
    if (!xobjects.isDictionary()) return Status::Ok();
    const int64_t pageBudget = BudgetFor(PageArea(helper));
    std::set<QPDFObjGen> seen;
    Largest worst;
    // Pictures the content draws itself, each against the area it is drawn
    // on; the content is read only when one of them needs more than the
    // least budget.
    std::vector<std::string> large;
    for (const std::string& name : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(name);
      if (x.isStream() && x.getDict().getKey("/Subtype").isNameAndEquals("/Image") &&
          DeclaredBytes(x, resources) > static_cast<double>(pdf::kMinPictureBudget)) {
        large.push_back(name);
      }
    }
    if (!large.empty()) {
      // Pictures judged here are not put into `seen`, so one that a form holds as well is still
      // measured there against the page's budget.
      for (const DrawnXObject& drawn : FindDrawnXObjects(page)) {
        if (std::find(large.begin(), large.end(), drawn.name) == large.end()) continue;
        QPDFObjectHandle x = xobjects.getKey(drawn.name);
        const double bytes = DeclaredBytes(x, resources);
        const int64_t budget = BudgetFor(drawn.across * drawn.down);
        if (bytes > static_cast<double>(budget)) {
          worst = Largest{bytes, budget};
          break;
        }
      }
    }
    // Pictures only the page's forms draw, against the page's area.
    for (const std::string& name : xobjects.getKeys()) {
      if (worst.over()) break;
      QPDFObjectHandle x = xobjects.getKey(name);
      if (!x.isStream() || !x.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
      // The page's forms enter the same set that CheckForms uses, so a form reached earlier
      // through another one is not walked again.
      if (x.isIndirect() && !seen.insert(x.getObjGen()).second) continue;
      CheckForms(x.getDict().getKey("/Resources"), pageBudget, 1, seen, worst);
    }
    if (worst.over()) {
      // The cap keeps the cast within int64_t when the declared size is larger than that type can
      // hold.
      return pdf::PictureTooLargeError(path, pageNo, static_cast<int64_t>(std::min(worst.bytes, 9e18)),
                                       worst.budget);
    }
  } catch (const std::exception&) {
    return Status::Ok();
  }
  return Status::Ok();
}

}  // namespace quarvel
