// The spine of the bound book: body sections of one or more stocks, the
// cover stock on both sides, endpapers, a glue allowance and the bindery's
// rounding step. CalcThickness is the plain case of this rule (one section,
// nothing added, a tenth of a millimetre to the nearest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

// The thickest stock a sheet may be, in micrometres (board is about 2 mm).
inline constexpr double kMaxStockMicrometres = 2000;
// The widest spine a request may give, and the most pages a book may have.
inline constexpr double kMaxSpineMM = 200;
inline constexpr int64_t kMaxBookPages = 100000;

// A body section: `Pages` pages of one stock, printed on one or both sides
// of each sheet.
struct SpineSection {
  int64_t Pages = 0;
  double Micrometres = 0;  // one sheet
  bool DoubleSided = true;
};

struct SpineSpec {
  std::vector<SpineSection> Sections;
  double CoverMicrometres = 0;  // the cover stock, counted on both sides
  int64_t EndpaperLeaves = 0;   // leaves of endpaper (면지) in all
  double EndpaperMicrometres = 0;
  double GlueMM = 0;
  // 0: no rounding; else the step (0.1, 0.5, 1 mm ...), to the nearest
  // (halves to the even step) or up to the next step.
  double RoundStepMM = 0.1;
  std::string RoundMode = "nearest";  // "nearest" or "up"
};

// What one contribution added, in millimetres.
struct SpinePart {
  std::string Kind;  // "section", "cover", "endpapers", "glue", "rounding"
  int Section = 0;   // 1-based, for a section
  std::string Label;  // Korean, as the interface lists it
  double MM = 0;
};

struct SpineResult {
  double ThicknessMM = 0;
  double UnroundedMM = 0;
  std::vector<SpinePart> Parts;
};

// Refuses what no book has, naming the field: no section, pages outside
// 0 .. 100000, a stock outside 0 .. kMaxStockMicrometres, leaves outside
// 0 .. 1000, glue outside 0 .. 50 mm, a step outside 0 .. 10 mm, an
// unknown rounding mode, or a spine over 200 mm.
Result<SpineResult> CalcSpine(const SpineSpec& spec);

// The rule without checks, for callers whose numbers are already sound.
SpineResult ComputeSpine(const SpineSpec& spec);

Status DecodeJson(const Json& j, SpineSection& out);
Json EncodeJson(const SpineSection& section);
Status DecodeJson(const Json& j, SpineSpec& out);
Json EncodeJson(const SpineSpec& spec);
Json EncodeJson(const SpineResult& result);

}  // namespace quarvel
