/*
 * Checks CalcThickness, which turns pages and paper thickness in µm into millimetres with one
 * decimal.
 */
#include "cover/thickness.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(CalcThickness, Table) {
  struct Case {
    int pages;
    double paper;
    bool doubleSided;
    double want;
  };
  // Ties go to the even digit: 125 pages are 62.5 sheets, 6.25 mm, giving 6.2, while 115 pages
  // make 5.75 and give 5.8.
  const Case cases[] = {
      {200, 94, true, 9.4},  {200, 94, false, 18.8}, {125, 100, true, 6.2},
      {115, 100, true, 5.8}, {101, 94, true, 4.7},   {0, 94, true, 0},
      {100, 94, true, 4.7},  {250, 94, true, 11.8},  {1, 100, true, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CalcThickness(c.pages, c.paper, c.doubleSided), c.want)
        << c.pages << " pages, " << c.paper << " um, double-sided " << c.doubleSided;
  }
}

}  // namespace
}  // namespace quarvel
