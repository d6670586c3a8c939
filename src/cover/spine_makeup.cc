/*
 * Works out a book's spine thickness from its paper, cover, endpapers and glue, and lists what
 * each contributes. CalcSpine is the checked entry: it tests the ranges, calls ComputeSpine and
 * then refuses a result above the spine limit. ComputeSpine adds everything up in micrometres,
 * converts to millimetres and rounds last, recording the rounding as a part of its own. The field
 * lists at the end drive the JSON decoding and encoding of these records.
 */
#include "cover/spine_makeup.h"

#include <cmath>

#include "core/format.h"

namespace quarvel {
namespace {

// Sums are kept in micrometres: calipers are whole or tenth micrometres, so
// the sum is exact and only the last division to millimetres rounds.
constexpr double kUmPerMM = 1000;
// A value this close to a step boundary (or to a half step) is on it: the
// sum of decimal calipers is not always exact in binary.
constexpr double kNear = 1e-10;

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; std::round alone would give 3
// for the first. Values within kNear of a half are treated as halves.
double RoundNearestEven(double x) {
  const double f = std::floor(x);
  if (std::fabs(x - f - 0.5) < kNear) return std::fmod(f, 2) == 0 ? f : f + 1;
  return std::round(x);
}

// x millimetres on the step's grid. Steps that divide a millimetre (0.1,
// 0.5, 1) are applied as "times steps per millimetre", so that the tenth
// rounding is exactly CalcThickness's.
double RoundToStep(double mm, double step, bool up) {
  // Subtracting kNear before ceil keeps binary noise from costing a whole step: 123.00000000001
  // stays 123 instead of becoming 124.
  auto round = [up](double v) { return up ? std::ceil(v - kNear) : RoundNearestEven(v); };
  const double perMM = 1 / step;
  const double whole = std::round(perMM);
  // For step 0.1 there are 10 steps per millimetre: 12.34 becomes 123.4, then 123, then 12.3. A
  // step of 0.3 gives 3.33 per millimetre, which is not whole, so the line below divides by the
  // step instead.
  if (whole >= 1 && std::fabs(perMM - whole) < 1e-9) return round(mm * whole) / whole;
  return round(mm / step) * step;
}

std::string SideLabel(bool doubleSided) { return doubleSided ? "양면" : "단면"; }

// Remembers the first value outside its range.
class SpecCheck {
 public:
  SpecCheck& Range(const std::string& field, double value, double min, double max) {
    // Both bounds are allowed values, and NaN is refused. Once a failure is held, later checks in
    // the chain leave it alone.
    if (failure_.ok() && !(std::isfinite(value) && value >= min && value <= max)) {
      failure_ = Errorf("책등 사양의 \"%s\" 값이 허용 범위(%v ~ %v)를 벗어났습니다: %v",
                        {field, min, max, value});
    }
    return *this;
  }
  SpecCheck& Fail(Error e) {
    if (failure_.ok()) failure_ = std::move(e);
    return *this;
  }
  Status status() const { return failure_; }

 private:
  Status failure_;
};

constexpr int kMaxSections = 100;
constexpr double kMaxLeaves = 1000;
constexpr double kMaxGlueMM = 50;
constexpr double kMaxStepMM = 10;

}  // namespace

// Makes no range checks and cannot fail, so values outside the limits are CalcSpine's to refuse.
// Zero or negative cover, endpaper and glue values simply add no part.
SpineResult ComputeSpine(const SpineSpec& spec) {
  SpineResult out;
  double totalUm = 0;
  // Every contribution goes through here, so the total and the list of parts cannot drift apart.
  auto add = [&](SpinePart part, double um) {
    totalUm += um;
    part.MM = um / kUmPerMM;
    out.Parts.push_back(std::move(part));
  };
  for (size_t i = 0; i < spec.Sections.size(); ++i) {
    const SpineSection& s = spec.Sections[i];
    const double pages = s.Pages > 0 ? static_cast<double>(s.Pages) : 0;
    // Pages are counted as printed sides: 200 double-sided pages at 100 µm are 100 sheets, 10000
    // µm or 10 mm. An odd count is not rounded up, so 201 pages count as 100.5 sheets.
    const double sheets = pages / (s.DoubleSided ? 2.0 : 1.0);
    const int n = static_cast<int>(i + 1);
    add({"section", n,
         Format("본문 %d: %d쪽 · %vµm · %s", {n, static_cast<long long>(pages), s.Micrometres,
                                              SideLabel(s.DoubleSided)})},
        s.Micrometres * sheets);
  }
  if (spec.CoverMicrometres > 0) {
    add({"cover", 0, Format("표지 %vµm × 2", {spec.CoverMicrometres})}, spec.CoverMicrometres * 2);
  }
  if (spec.EndpaperLeaves > 0 && spec.EndpaperMicrometres > 0) {
    add({"endpapers", 0,
         Format("면지 %d장 · %vµm", {static_cast<long long>(spec.EndpaperLeaves), spec.EndpaperMicrometres})},
        static_cast<double>(spec.EndpaperLeaves) * spec.EndpaperMicrometres);
  }
  if (spec.GlueMM > 0) add({"glue", 0, Format("풀 %v mm", {spec.GlueMM})}, spec.GlueMM * kUmPerMM);
  // The same operations as CalcThickness for the plain case: sum / 1000,
  // then times ten, rounded, divided by ten.
  out.UnroundedMM = totalUm / kUmPerMM;
  out.ThicknessMM = out.UnroundedMM;
  // A step of 0 leaves the thickness unrounded and adds no rounding part.
  if (spec.RoundStepMM > 0) {
    const bool up = spec.RoundMode == "up";
    out.ThicknessMM = RoundToStep(out.UnroundedMM, spec.RoundStepMM, up);
    SpinePart rounding{"rounding", 0,
                       Format("%v mm 단위 %s", {spec.RoundStepMM, up ? "올림" : "반올림"})};
    // Makes the parts add up to the rounded thickness. For 12.34 mm rounded to 12.3 this is (12300
    // - 12340) / 1000 = -0.04.
    rounding.MM = (out.ThicknessMM * kUmPerMM - totalUm) / kUmPerMM;
    // What rounding removes or adds is at most a step: drop the binary dust.
    rounding.MM = std::round(rounding.MM * 1e6) / 1e6;
    if (rounding.MM == 0) rounding.MM = 0;  // no "-0"
    out.Parts.push_back(std::move(rounding));
  }
  return out;
}

Result<SpineResult> CalcSpine(const SpineSpec& spec) {
  SpecCheck c;
  if (spec.Sections.empty()) c.Fail(Error("책등 사양에 본문 구간(sections)이 하나 이상 있어야 합니다"));
  if (spec.Sections.size() > static_cast<size_t>(kMaxSections)) {
    c.Fail(Errorf("책등 사양의 본문 구간은 %d개까지입니다", {kMaxSections}));
  }
  // Stops at the section limit, so an oversized list does not cost a check per entry; its failure
  // is already recorded above. The index in these messages counts from 0, while the part labels
  // count from 1.
  for (size_t i = 0; i < spec.Sections.size() && i < static_cast<size_t>(kMaxSections); ++i) {
    const std::string at = Format("sections[%d].", {i});
    c.Range(at + "pages", static_cast<double>(spec.Sections[i].Pages), 0, static_cast<double>(kMaxBookPages))
        .Range(at + "micrometres", spec.Sections[i].Micrometres, 0, kMaxStockMicrometres);
  }
  c.Range("coverMicrometres", spec.CoverMicrometres, 0, kMaxStockMicrometres)
      .Range("endpaperLeaves", static_cast<double>(spec.EndpaperLeaves), 0, kMaxLeaves)
      .Range("endpaperMicrometres", spec.EndpaperMicrometres, 0, kMaxStockMicrometres)
      .Range("glueMM", spec.GlueMM, 0, kMaxGlueMM)
      .Range("roundStepMM", spec.RoundStepMM, 0, kMaxStepMM);
  // Needed here because ComputeSpine takes any mode other than "up" as nearest.
  if (spec.RoundMode != "nearest" && spec.RoundMode != "up") {
    c.Fail(Errorf("책등 사양의 \"roundMode\"는 \"nearest\" 또는 \"up\"이어야 합니다: %s", {spec.RoundMode}));
  }
  if (Status st = c.status(); !st) return st.error();
  SpineResult out = ComputeSpine(spec);
  // The limit applies to the rounded thickness, so rounding up can push a sum just below it over.
  if (out.ThicknessMM > kMaxSpineMM) {
    return Errorf("책등 두께 %s mm는 너무 큽니다: %v mm 이하여야 합니다", {OneDecimal(out.ThicknessMM), kMaxSpineMM});
  }
  return out;
}

namespace {

// The record parameter is generic, so one list of names serves both decoding into a record and
// encoding a const one.
constexpr auto kSectionFields = [](auto& s, auto&& field) {
  field("pages", s.Pages);
  field("micrometres", s.Micrometres);
  field("doubleSided", s.DoubleSided);
};

constexpr auto kSpecFields = [](auto& s, auto&& field) {
  field("sections", s.Sections);
  field("coverMicrometres", s.CoverMicrometres);
  field("endpaperLeaves", s.EndpaperLeaves);
  field("endpaperMicrometres", s.EndpaperMicrometres);
  field("glueMM", s.GlueMM);
  field("roundStepMM", s.RoundStepMM);
  field("roundMode", s.RoundMode);
};

constexpr auto kPartFields = [](auto& p, auto&& field) {
  field("kind", p.Kind);
  field("section", p.Section);
  field("label", p.Label);
  field("mm", p.MM);
};

}  // namespace

Status DecodeJson(const Json& j, SpineSection& out) { return DecodeRecord(j, "SpineSection", out, kSectionFields); }
Json EncodeJson(const SpineSection& s) { return EncodeRecord(s, kSectionFields); }
Status DecodeJson(const Json& j, SpineSpec& out) { return DecodeRecord(j, "SpineSpec", out, kSpecFields); }
Json EncodeJson(const SpineSpec& s) { return EncodeRecord(s, kSpecFields); }
Json EncodeJson(const SpinePart& p) {
  Json out = EncodeRecord(p, kPartFields);
  // The other kinds carry 0 as their section number, which refers to no section, so the key is
  // dropped for them.
  if (p.Kind != "section") out.erase("section");
  return out;
}

Json EncodeJson(const SpineResult& r) {
  Json parts = Json::array();
  for (const SpinePart& p : r.Parts) parts.push_back(EncodeJson(p));
  return {{"thicknessMM", r.ThicknessMM}, {"unroundedMM", r.UnroundedMM}, {"parts", parts}};
}

}  // namespace quarvel
