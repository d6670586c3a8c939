/*
 * Refuses numbers that would give an absurd sheet before anything is laid out from them.
 * CheckCoverParams passes the request's sizes, margins and rotations through one RangeCheck, which
 * holds on to its first failure, and goes on to CheckCoverForm and then CheckSetBarcodes once the
 * ranges have passed. CheckedCalcThickness uses the same helper in front of CalcThickness.
 * PageSideFits and PageSizeProblem apply the same side limit to pages measured in points.
 */
#include "cover/request_checks.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/format.h"
#include "cover/case_form.h"
#include "cover/cover_form.h"
#include "cover/set_barcodes.h"
#include "cover/sheet_geometry.h"
#include "cover/spine_makeup.h"
#include "cover/thickness.h"

namespace quarvel {
namespace {

constexpr double kMaxThickness = kMaxSpineMM;
constexpr double kMaxBleed = 50;
constexpr double kMaxSize = kMaxSideMM;
// Ten full turns either way when the rotation is in degrees.
constexpr double kMaxTurn = 3600;
constexpr double kMaxPages = kMaxBookPages;
constexpr double kMaxPaperMicrometres = 5000;

// Remembers the first value outside its range.
class RangeCheck {
 public:
  explicit RangeCheck(std::string subject) : subject_(std::move(subject)) {}
  RangeCheck& Check(const std::string& field, double value, double min, double max) {
    // Both ends of the range are allowed, and NaN and infinities fail through isfinite. Once a
    // failure is held, later values are not looked at, so the order of the Check calls decides
    // which field the message names.
    if (failure_.ok() && !(std::isfinite(value) && value >= min && value <= max)) {
      failure_ = Errorf("%s의 \"%s\" 값이 허용 범위(%v ~ %v)를 벗어났습니다: %v",
                        {subject_, field, min, max, value});
    }
    return *this;
  }
  Status status() const { return failure_; }

 private:
  std::string subject_;
  Status failure_;
};

}  // namespace

// The limit comes to about 14173.2293 points, so 14173.2284 passes and 14173.23 does not. There is
// no lower bound, and NaN does not fit because its comparison is false.
bool PageSideFits(double points) {
  // A thousandth of a point over is rounding in the file, not a longer page.
  return points <= kMaxSideMM * kPointsPerMM + 0.001;
}

// The message gives sides to a tenth of a millimetre: 15000 points is shown as 5291.7.
std::string PageSizeProblem(double widthPt, double heightPt) {
  if (PageSideFits(widthPt) && PageSideFits(heightPt)) return "";
  return Format("%v x %v mm 쪽은 표지에 쓸 수 없습니다: 한 변이 %v mm를 넘습니다",
                {std::round(widthPt / kPointsPerMM * 10) / 10, std::round(heightPt / kPointsPerMM * 10) / 10,
                 kMaxSideMM});
}

Status CheckCoverParams(const CoverParams& p) {
  RangeCheck c("표지 요청");
  c.Check("thickness", p.Thickness, 0, kMaxThickness);
  for (size_t i = 0; i < p.Thicknesses.size(); ++i) {
    c.Check(Format("thicknesses[%d]", {i}), p.Thicknesses[i], 0, kMaxThickness);
  }
  c.Check("bleed", p.Bleed, 0, kMaxBleed)
      .Check("paperWidth", p.PaperWidth, 0, kMaxSize)
      .Check("paperHeight", p.PaperHeight, 0, kMaxSize)
      .Check("cropWidth", p.CropWidth, 0, kMaxSize)
      .Check("cropHeight", p.CropHeight, 0, kMaxSize)
      .Check("topMargin", p.TopMargin, -kMaxSize, kMaxSize)
      .Check("rightMargin", p.RightMargin, -kMaxSize, kMaxSize)
      .Check("spineOffsetX", p.SpineOffsetX, -kMaxSize, kMaxSize)
      .Check("spineOffsetY", p.SpineOffsetY, -kMaxSize, kMaxSize)
      .Check("cropGap", p.CropGap, -kMaxSize, kMaxSize)
      .Check("cropMarkGap", p.CropMarkGap, -kMaxSize, kMaxSize)
      .Check("cropMarkLen", p.CropMarkLen, -kMaxSize, kMaxSize)
      .Check("cropMarkWidth", p.CropMarkWidth, -kMaxSize, kMaxSize)
      .Check("rotate1", p.Rotate1, -kMaxTurn, kMaxTurn)
      .Check("rotate2", p.Rotate2, -kMaxTurn, kMaxTurn)
      .Check("rotate3", p.Rotate3, -kMaxTurn, kMaxTurn)
      .Check("flapFrontMM", p.FlapFrontMM, 0, kMaxFlapMM)
      .Check("flapBackMM", p.FlapBackMM, 0, kMaxFlapMM)
      .Check("boardMM", p.BoardMM, 0, kMaxBoardMM)
      .Check("squareMM", p.SquareMM, 0, kMaxSquareMM)
      .Check("jointMM", p.JointMM, 0, kMaxJointMM)
      .Check("turnInMM", p.TurnInMM, 0, kMaxTurnInMM)
      .Check("spineExtraMM", p.SpineExtraMM, 0, kMaxSpineExtraMM)
      .Check("easeMM", p.EaseMM, 0, kMaxEaseMM);
  c.Check("templateTrimWidthMM", p.TemplateTrimWidthMM, 0, kMaxSize)
      .Check("templateTrimHeightMM", p.TemplateTrimHeightMM, 0, kMaxSize);
  // Both lists report into the same `c`, so a bad cover page is named before a bad flap page, with
  // a key such as "coverPages[0].widthMM".
  auto items = [&](const char* list, const std::vector<CoverPageItem>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
      const CoverPageItem& item = pages[i];
      const std::string at = Format("%s[%d].", {list, i});
      c.Check(at + "pageNo", item.PageNo, 0, kMaxPages)
          .Check(at + "widthMM", item.WidthMM, -kMaxSize, kMaxSize)
          .Check(at + "heightMM", item.HeightMM, -kMaxSize, kMaxSize)
          .Check(at + "rotate", item.Rotate, -kMaxTurn, kMaxTurn);
    }
  };
  items("coverPages", p.CoverPages);
  items("flapPages", p.FlapPages);
  // A Status converts to false when it holds an error. Returning here keeps the form and barcode
  // checks from running on a request whose ranges failed.
  if (Status st = c.status(); !st) return st;
  if (Status st = CheckCoverForm(p); !st) return st;
  return CheckSetBarcodes(p);
}

Result<double> CheckedCalcThickness(long long pageCount, double paperMicrometres,
                                    bool doubleSided) {
  RangeCheck c("책등 두께 계산");
  // The count is checked at full width, before the cast to int below. A count of 5000000000 is
  // therefore refused instead of being narrowed to some other number.
  c.Check("pageCount", static_cast<double>(pageCount), 0, kMaxPages)
      .Check("paperThickness", paperMicrometres, 0, kMaxPaperMicrometres);
  if (Status st = c.status(); !st) return st.error();
  return CalcThickness(static_cast<int>(pageCount), paperMicrometres, doubleSided);
}

}  // namespace quarvel
