/*
 * Fills a one-section spec and lets its defaults round to 0.1 mm, skipping the checks CalcSpine
 * makes.
 */
#include "cover/thickness.h"

#include "cover/spine_makeup.h"

namespace quarvel {

double CalcThickness(int pageCount, double paperMicrometres, bool doubleSided) {
  SpineSpec spec;
  spec.Sections.push_back({pageCount, paperMicrometres, doubleSided});
  return ComputeSpine(spec).ThicknessMM;
}

}  // namespace quarvel
