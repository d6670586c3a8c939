#include "core/format.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(Format, Placeholders) {
  struct Case {
    const char* fmt;
    std::initializer_list<FmtArg> args;
    const char* want;
  };
  const Case cases[] = {
      {"파일: %s", {"a.pdf"}, "파일: a.pdf"},
      {"%d쪽", {42}, "42쪽"},
      {"cover_%05d", {7}, "cover_00007"},
      {"%.0f|%.0f|%.0f|%.0f", {0.5, 1.5, 2.5, -2.5}, "0|2|2|-2"},
      {"%.0f", {62.5}, "62"},
      {"%.0f", {2.51}, "3"},
      {"%.4f", {1.0 / 3}, "0.3333"},
      {"%v", {Error("원인")}, "원인"},
      {"%v|%v|%v|%v", {7057528.0, 9.4, 0.5, -2.25}, "7057528|9.4|0.5|-2.25"},
      {"%v|%v|%v", {150160170.0, 1.0 / 3, 0.0}, "150160170|0.3333|0"},
      {"%v|%v|%v", {1e308, 1e-7, -0.00001}, "1e+308|1e-07|-1e-05"},
      {"100%% %s", {"x"}, "100% x"},
      {"%s %s", {"only"}, "only %!MISSING"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.fmt, c.args), c.want) << c.fmt;
  }
}

TEST(Format, WrapKeepsCause) {
  Error inner("디스크가 가득 찼습니다");
  Error outer = Errorf("저장하지 못했습니다: %w", {inner});
  EXPECT_EQ(outer.message(), "저장하지 못했습니다: 디스크가 가득 찼습니다");
  ASSERT_NE(outer.cause(), nullptr);
  EXPECT_EQ(outer.cause()->message(), "디스크가 가득 찼습니다");

  Error printed = Errorf("값: %v", {inner});
  EXPECT_EQ(printed.cause(), nullptr) << "%v prints but does not keep the cause";
}

TEST(Format, RoundHalfEven) {
  EXPECT_EQ(RoundHalfEven(57.5), 58);
  EXPECT_EQ(RoundHalfEven(62.5), 62);
  EXPECT_EQ(RoundHalfEven(47.47), 47);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
}

}  // namespace
}  // namespace quarvel
