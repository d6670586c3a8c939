/*
 * Runs tables of inputs through the printf-like formatter, the errors built with it and the
 * half-to-even rounding. Errorf fills in its message from the arguments and, for "%w", also keeps
 * the argument as the cause, from which the new error takes its kind. The cases therefore check
 * message, cause and kind separately.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace quarvel {
namespace {

TEST(Format, Placeholders) {
  struct Case {
    const char* fmt;
    std::initializer_list<FmtArg> args;
    const char* want;
  };
  // A tie under "%.0f" goes to the even neighbour, so 1.5 and 2.5 both give 2, while 2.51 is no
  // tie and gives 3. "%v" shortens 1.0 / 3 to 0.3333, yet prints 7057528 in full and keeps 1e-7 as
  // 1e-07 instead of rounding it to 0.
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

// The kind follows the first "%w" through any number of wraps, unless the
// wrapper names its own; "%v" only prints and so keeps no kind.
TEST(Format, WrapCarriesKind) {
  // Differs from kFailed, the kind of a plain Error, so an inherited kind can be told from the
  // default.
  const Error cancel(ErrorKind::kCancelled, "취소했습니다");
  struct Case {
    const char* name;
    Error made;
    ErrorKind want;
  };
  const Case cases[] = {
      {"plain", Error("실패"), ErrorKind::kFailed},
      {"wrapped once", Errorf("인쇄 실패: %w", {cancel}), ErrorKind::kCancelled},
      {"wrapped twice", Errorf("바깥: %w", {Errorf("안: %w", {cancel})}), ErrorKind::kCancelled},
      {"printed with %v", Errorf("값: %v", {cancel}), ErrorKind::kFailed},
      {"first %w wins", Errorf("%w / %w", {Error("보통"), cancel}), ErrorKind::kFailed},
      {"wrapper says", Errorf(ErrorKind::kNotFound, "없음: %w", {cancel}), ErrorKind::kNotFound},
      {"constructor with cause", Error("위", std::make_shared<Error>(cancel)), ErrorKind::kCancelled},
      {"re-kinded", cancel.WithKind(ErrorKind::kBusy), ErrorKind::kBusy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made.kind(), c.want) << c.name;
  }
  const Error rekinded = Errorf(ErrorKind::kNotFound, "없음: %w", {cancel});
  EXPECT_EQ(rekinded.message(), "없음: 취소했습니다");
  ASSERT_NE(rekinded.cause(), nullptr);
  EXPECT_EQ(rekinded.cause()->kind(), ErrorKind::kCancelled) << "the cause keeps its own kind";
}

TEST(Format, KindNamesAreDistinct) {
  const ErrorKind all[] = {ErrorKind::kFailed, ErrorKind::kCancelled, ErrorKind::kNotFound,
                           ErrorKind::kNotPdf, ErrorKind::kBusy,      ErrorKind::kNetwork,
                           ErrorKind::kTooLarge};
  // The set drops duplicates, so its size equals the array's only when no two kinds share a name.
  // A kind left out of the array is not checked.
  std::set<std::string> names;
  for (ErrorKind k : all) names.insert(ErrorKindName(k));
  EXPECT_EQ(names.size(), std::size(all));
  EXPECT_STREQ(ErrorKindName(ErrorKind::kCancelled), "cancelled");
  EXPECT_STREQ(ErrorKindName(ErrorKind::kNotFound), "notFound");
  EXPECT_STREQ(ErrorKindName(Error().kind()), "failed");
}

TEST(Format, RoundHalfEven) {
  // 57.5 and 62.5 lie halfway and go to the even 58 and 62; 47.47 is simply nearest to 47.
  EXPECT_EQ(RoundHalfEven(57.5), 58);
  EXPECT_EQ(RoundHalfEven(62.5), 62);
  EXPECT_EQ(RoundHalfEven(47.47), 47);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
}

}  // namespace
}  // namespace quarvel
