// Where the system's Korean user-interface font lives on this machine.
//
// On Windows it is Malgun Gothic in the Windows fonts folder; elsewhere a
// Korean TrueType font found through fontconfig (NanumGothic preferred). The
// typesetter only asks for file paths, so tests can hand it a locator that
// finds nothing or a chosen font.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

struct KoreanFontFiles {
  std::string regular;  // a TrueType font covering Hangul
  std::string bold;     // its bold face; "" when there is none
};

class FontLocator {
 public:
  virtual ~FontLocator() = default;
  // The regular and (when present) bold face of the Korean UI font; an error
  // when no Korean font is installed. Paths are not checked for readability.
  virtual Result<KoreanFontFiles> KoreanUIFontFiles() const = 0;
};

// The locator of this machine:
// - when the environment variable WINDIR (trimmed) is set and
//   WINDIR/Fonts/malgun.ttf exists: that file and WINDIR/Fonts/malgunbd.ttf
//   (which may be missing);
// - otherwise fontconfig's best Korean TrueType font, NanumGothic preferred,
//   with the bold face of the same family when one is installed.
// Thread-safe.
const FontLocator& SystemFontLocator();

}  // namespace quarvel
