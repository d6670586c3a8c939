#include "pdf/shared_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarvel::pdf {
namespace {

// Equal values give the one object; anything that differs, including a
// rectangle and a matrix that begin with the same numbers, gives its own.
TEST(SharedValues, OneObjectPerDistinctValue) {
  SharedValues v;
  using R = QPDFObjectHandle::Rectangle;
  using M = QPDFObjectHandle::Matrix;
  QPDFObjectHandle box = v.Rectangle(R(0, 0, 612.5, 792));
  EXPECT_TRUE(box.isSameObjectAs(v.Rectangle(R(0, 0, 612.5, 792))));
  EXPECT_FALSE(box.isSameObjectAs(v.Rectangle(R(0, 0, 612.5, 792.000001))));
  QPDFObjectHandle m = v.Matrix(M(0, 0, 612.5, 792, 0, 0));
  EXPECT_FALSE(box.isSameObjectAs(m));
  EXPECT_EQ(box.unparse(), "[ 0 0 612.5 792 ]");
  EXPECT_EQ(m.unparse(), "[ 0 0 612.5 792 0 0 ]");
  EXPECT_TRUE(v.Name("/Form").isSameObjectAs(v.Name("/Form")));
  EXPECT_EQ(v.Name("/XObject").getName(), "/XObject");

  // Not a number: a fresh array each time (it has no place among ordered keys).
  QPDFObjectHandle odd = v.Rectangle(R(0, 0, NAN, 1));
  EXPECT_FALSE(odd.isSameObjectAs(v.Rectangle(R(0, 0, NAN, 1))));
}

}  // namespace
}  // namespace quarvel::pdf
