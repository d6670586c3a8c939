// What preflight says of a placed page's colours: the colour spaces it uses
// (a notice), RGB pictures in a PDF/X job (a notice), small text in colours
// that print on more than one plate, lines too thin to print and total ink
// over the shop's limit (warnings).
#pragma once

#include <vector>

#include "cover/cover_set.h"
#include "preflight/page_facts.h"
#include "preflight/preflight.h"

namespace quarvel {

// Text smaller than this (points) misregisters visibly on several plates.
inline constexpr double kPreflightSmallTextPt = 6;
// Lines thinner than this (points) may not print.
inline constexpr double kPreflightThinLinePt = 0.25;

struct ColourCheck {
  bool pdfx = false;  // the cover is made as PDF/X-4
  double inkLimitPercent = kDefaultInkLimitPercent;
};

void AddColourFindings(int set, Slot slot, const preflight::PageFacts& facts, const ColourCheck& check,
                       std::vector<PreflightFinding>& out);

}  // namespace quarvel
