// ISBN-13 and its 5-digit add-on (the Korean 부가기호) as written by users:
// with or without hyphens and spaces, with an optional "ISBN" prefix.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace quarvel {

struct Isbn {
  std::string digits;  // the 13 digits, check digit included
  std::string shown;   // for the line above the bars: "ISBN " and the number as given
};

// Reads an ISBN-13: 13 digits after dropping an "ISBN" prefix (any letter
// case, an optional ":"), hyphens and spaces; the prefix 978 or 979; the
// check digit of EAN-13. Errors are Korean and name what is wrong.
Result<Isbn> ParseIsbn(std::string_view text);

// The EAN-13 check digit of the first 12 digits of `digits`.
int Ean13CheckDigit(std::string_view digits);

// An add-on is empty or exactly five digits (spaces around it dropped).
Result<std::string> ParseIsbnAddon(std::string_view text);

}  // namespace quarvel
