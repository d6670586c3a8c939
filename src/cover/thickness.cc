/*
 * Converts pages to sheets, sheets to micrometres, then to millimetres rounded in tenths.
 */
#include "cover/thickness.h"

#include "core/format.h"

namespace quarvel {

double CalcThickness(int pageCount, double paperMicrometres, bool doubleSided) {
  double sheets = static_cast<double>(pageCount) / (doubleSided ? 2.0 : 1.0);
  double x = paperMicrometres * sheets;
  x = x / 1000;
  // Scaled to tenths so that rounding keeps one decimal: 5.05 mm becomes 50.5, then 50, giving
  // 5.0.
  x = x * 10;
  return RoundHalfEven(x) / 10;
}

}  // namespace quarvel
