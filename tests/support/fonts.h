// Font locators and requests for tests of typesetting.
#pragma once

#include <string>

#include "platform/fonts.h"
#include "spine/spine_text_request.h"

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

// A spine of `title` alone on a strip of w x h mm.
inline SpineTextRequest TitleRequest(const std::string& title, double w = 10, double h = 297) {
  SpineTextRequest s;
  s.Title = title;
  s.WidthMM = w;
  s.HeightMM = h;
  return s;
}

}  // namespace quarvel::testing
