// Font locators for tests of typesetting.
#pragma once

#include "platform/fonts.h"

namespace quarvel::testing {

// Finds no Korean font: typesetting fails with "한글 글꼴을 읽지 못했습니다: 없음".
class NoFont : public FontLocator {
 public:
  Result<KoreanFontFiles> KoreanUIFontFiles() const override { return Error("없음"); }
};

}  // namespace quarvel::testing
