// Font locators for tests of typesetting.
#pragma once

#include "platform/fonts.h"

namespace quarvel::testing {

// Finds no Korean font: typesetting fails with "한글 글꼴을 읽지 못했습니다: 없음".
class NoFont : public FontLocator {
 public:
  Result<KoreanFontFiles> KoreanUIFontFiles() const override { return Error("없음"); }
};

// A locator with fixed answers, for fonts that are missing, broken or copied.
class FixedLocator : public FontLocator {
 public:
  explicit FixedLocator(Result<KoreanFontFiles> files) : files_(std::move(files)) {}
  Result<KoreanFontFiles> KoreanUIFontFiles() const override { return files_; }

 private:
  Result<KoreanFontFiles> files_;
};

}  // namespace quarvel::testing
