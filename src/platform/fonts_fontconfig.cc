/*
 * Picks Korean font files, from the WINDIR folder if the font is there and otherwise through
 * fontconfig. KoreanUIFontFiles asks FindFont for a regular face, then asks again for a bold one
 * using the family name that came back. fontconfig answers with its nearest font even when that
 * misses the request, so every match is checked before use.
 */
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

#include "core/files.h"
#include "core/paths.h"
#include "core/strings.h"

namespace quarvel {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// A font that fontconfig chose for a request.
struct Match {
  std::string file;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
};

// A TrueType face (not part of a collection) that holds Hangul syllables.
bool IsUsableKorean(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(format)) != "TrueType")
    return false;
  int index = 0;
  // Callers receive just a file path, which cannot say that a later face in the file was meant. A
  // missing index counts as 0.
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch && index != 0) return false;
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  // These are the first and last code points of the Hangul syllables block; the two ends stand for
  // the whole range.
  return FcCharSetHasChar(chars, 0xAC00) && FcCharSetHasChar(chars, 0xD7A3);
}

// fontconfig's best match for `family` in Korean at `weight`, if usable.
bool FindFont(const char* family, int weight, Match& out) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  // Both substitutions must run before FcFontMatch, which expects a pattern completed with the
  // configuration's rules and defaults.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  PatternPtr font(FcFontMatch(nullptr, pattern.get(), &result));
  if (!font || result != FcResultMatch || !IsUsableKorean(font.get())) return false;

  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  if (FcPatternGetString(font.get(), FC_FILE, 0, &file) != FcResultMatch) return false;
  if (FcPatternGetString(font.get(), FC_FAMILY, 0, &fam) != FcResultMatch) return false;
  // The strings belong to the font pattern and die with it on return, so they are copied; they
  // must not be freed here.
  out.file = reinterpret_cast<const char*>(file);
  out.family = reinterpret_cast<const char*>(fam);
  // If the font states no weight, the regular default in Match stays, and the caller's bold test
  // then fails.
  FcPatternGetInteger(font.get(), FC_WEIGHT, 0, &out.weight);
  return true;
}

class SystemLocator final : public FontLocator {
 public:
  Result<KoreanFontFiles> KoreanUIFontFiles() const override {
    if (const char* windir = std::getenv("WINDIR")) {
      std::string dir = TrimSpace(windir);
      if (!dir.empty()) {
        std::string fonts = JoinPath(dir, "Fonts");
        std::string regular = JoinPath(fonts, "malgun.ttf");
        if (IsRegularFile(regular)) return KoreanFontFiles{regular, JoinPath(fonts, "malgunbd.ttf")};
      }
    }
    // Returns at once when fontconfig is already initialised, so repeated calls are fine.
    if (!FcInit()) return Error("fontconfig를 시작하지 못했습니다");

    Match regular;
    if (!FindFont("NanumGothic", FC_WEIGHT_REGULAR, regular)) {
      return Error("설치된 한글 TrueType 글꼴이 없습니다");
    }
    KoreanFontFiles files{regular.file, ""};
    Match bold;
    // Without a bold face the match may be another family, a lighter weight or the regular file
    // again; each case leaves bold empty.
    if (FindFont(regular.family.c_str(), FC_WEIGHT_BOLD, bold) && bold.family == regular.family &&
        bold.weight >= FC_WEIGHT_BOLD && bold.file != regular.file) {
      files.bold = bold.file;
    }
    return files;
  }
};

}  // namespace

const FontLocator& SystemFontLocator() {
  // Initialised once even under concurrent first calls, and the locator has no state of its own.
  static const SystemLocator locator;
  return locator;
}

}  // namespace quarvel
