// Spine thickness from page count and paper.
#pragma once

namespace quarvel {

// Spine thickness in mm, one decimal (halves to even): pages / (2 or 1)
// sheets of `paperMicrometres` each. Nothing is rounded up: 101 pages
// double-sided are 50.5 sheets. The plain case of CalcSpine
// (cover/spine_makeup.h): one section, nothing added.
double CalcThickness(int pageCount, double paperMicrometres, bool doubleSided);

}  // namespace quarvel
