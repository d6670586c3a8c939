/*
 * Picks out the annotations of a page that print and works out how to place each one's appearance.
 * An annotation has to pass its flags, then have an appearance stream, then have usable
 * rectangles; failing at one step drops it without an error and the walk goes on. Results keep the
 * order of /Annots. The /OC entry is only passed along in `visibility`, so the caller still has to
 * judge it.
 */
#include "pdf/printed_annotations.h"

#include <algorithm>
#include <cmath>

namespace quarvel::pdf {
namespace {

// These are bits 2 and 3 of /F, counted from 1: a value of 4 prints, while 0 (no print flag) and 6
// (print and hidden) do not.
constexpr long long kHiddenFlag = 1 << 1;
constexpr long long kPrintFlag = 1 << 2;

struct Bounds {
  double llx = 0, lly = 0, urx = 0, ury = 0;
  double width() const { return urx - llx; }
  double height() const { return ury - lly; }
};

// Corners may come in either order: [100 50 0 0] is read as 0 0 100 50, so width and height are
// not negative. Infinite or NaN coordinates are refused.
bool ReadBounds(QPDFObjectHandle rect, Bounds& out) {
  if (!rect.isRectangle()) return false;
  QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
  out = {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
         std::max(r.lly, r.ury)};
  return std::isfinite(out.llx) && std::isfinite(out.lly) && std::isfinite(out.urx) &&
         std::isfinite(out.ury);
}

// The normal appearance to print, or null.
QPDFObjectHandle NormalAppearance(QPDFObjectHandle annot) {
  // /N is either the appearance itself or a dictionary of appearances by state, as for a check
  // box. In the second case /AS names the one to use, and without it nothing is chosen.
  QPDFObjectHandle n = annot.getKey("/AP").getKey("/N");
  if (n.isStream()) return n;
  if (!n.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle state = annot.getKey("/AS");
  if (!state.isName()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle chosen = n.getKey(state.getName());
  return chosen.isStream() ? chosen : QPDFObjectHandle::newNull();
}

// The appearance's box through its matrix, as an upright rectangle.
bool TransformedBox(QPDFObjectHandle dict, Bounds& out) {
  Bounds box;
  if (!ReadBounds(dict.getKey("/BBox"), box)) return false;
  QPDFObjectHandle::Matrix m(1, 0, 0, 1, 0, 0);
  QPDFObjectHandle matrix = dict.getKey("/Matrix");
  if (matrix.isMatrix()) m = matrix.getArrayAsMatrix();
  const double xs[2] = {box.llx, box.urx}, ys[2] = {box.lly, box.ury};
  // Starts inside out, so the first corner sets all four sides. All corners are needed because the
  // matrix may rotate: box 0 0 10 20 through [0 1 -1 0 0 0] becomes -20 0 0 10.
  out = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (double x : xs) {
    for (double y : ys) {
      double tx = m.a * x + m.c * y + m.e, ty = m.b * x + m.d * y + m.f;
      out = {std::min(out.llx, tx), std::min(out.lly, ty), std::max(out.urx, tx),
             std::max(out.ury, ty)};
    }
  }
  return std::isfinite(out.llx) && std::isfinite(out.urx) && std::isfinite(out.lly) &&
         std::isfinite(out.ury);
}

}  // namespace

std::vector<PrintedAnnotation> PrintedAnnotations(QPDFObjectHandle page) {
  std::vector<PrintedAnnotation> printed;
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) return printed;
  for (auto& annot : annots.aitems()) {
    if (!annot.isDictionary()) continue;
    QPDFObjectHandle flags = annot.getKey("/F");
    long long f = flags.isInteger() ? flags.getIntValue() : 0;
    if (!(f & kPrintFlag) || (f & kHiddenFlag)) continue;
    QPDFObjectHandle appearance = NormalAppearance(annot);
    if (!appearance.isStream()) continue;
    Bounds rect, box;
    if (!ReadBounds(annot.getKey("/Rect"), rect) || !TransformedBox(appearance.getDict(), box)) {
      continue;
    }
    const double eps = 1e-9;
    // The box sizes are divisors below, and a rectangle without area would show nothing.
    if (rect.width() < eps || rect.height() < eps || box.width() < eps || box.height() < eps) {
      continue;
    }
    double sx = rect.width() / box.width(), sy = rect.height() / box.height();
    PrintedAnnotation a;
    a.appearance = appearance;
    QPDFObjectHandle oc = annot.getKey("/OC");
    a.visibility = oc.isDictionary() ? oc : QPDFObjectHandle::newNull();
    QPDFObjectHandle ca = annot.getKey("/CA");
    if (ca.isNumber()) a.opacity = std::clamp(ca.getNumericValue(), 0.0, 1.0);
    // Maps the transformed box onto /Rect, so it applies after the form's own matrix. For box 5 5
    // 15 25 and rectangle 100 200 120 240 both scales are 2 and the offsets 90 and 190, which
    // takes corner 5 5 to 100 200.
    a.place = {sx, 0, 0, sy, rect.llx - box.llx * sx, rect.lly - box.lly * sy};
    printed.push_back(a);
  }
  return printed;
}

}  // namespace quarvel::pdf
