#include "platform/barcode_font.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace quarvel {
namespace {

constexpr const char* kFamily = "OCR B";

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

Result<std::string> BarcodeFontFile() {
  const Error missing("바코드 글꼴(OCR-B)을 찾지 못했습니다. fonts-ocr-b 패키지를 설치하세요");
  if (!FcInit()) return missing;
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return missing;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return missing;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr font(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // fontconfig always answers with some font: only OCR-B itself will do.
  if (!font || result != FcResultMatch ||
      FcPatternGetString(font.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(family)) != kFamily ||
      FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch)
    return missing;
  return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace quarvel
