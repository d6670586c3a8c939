// ISBNs and add-ons as users type them, and the codes that must be refused.
#include <gtest/gtest.h>

#include <string>

#include "barcode/isbn.h"

namespace quarvel {
namespace {

TEST(Isbn, ReadsTheWrittenForms) {
  struct Case {
    const char* text;
    const char* digits;
    const char* shown;
  } cases[] = {
      {"9791162240274", "9791162240274", "ISBN 9791162240274"},
      {"979-11-6224-027-4", "9791162240274", "ISBN 979-11-6224-027-4"},
      {"ISBN 978-89-5674-642-5", "9788956746425", "ISBN 978-89-5674-642-5"},
      {"isbn:9788956746425", "9788956746425", "ISBN 9788956746425"},
      {"  978 89 5674 642 5 ", "9788956746425", "ISBN 978 89 5674 642 5"},
  };
  for (const Case& c : cases) {
    auto isbn = ParseIsbn(c.text);
    ASSERT_TRUE(isbn.ok()) << c.text << ": " << isbn.error().message();
    EXPECT_EQ(isbn->digits, c.digits) << c.text;
    EXPECT_EQ(isbn->shown, c.shown) << c.text;
  }
}

TEST(Isbn, RefusesWrongCodesSayingWhy) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"9791162240275", "검사 숫자"},   // the check digit is 4
      {"978895674642", "13자리"},       // one digit short
      {"97888956746425", "13자리"},     // one too many
      {"9771234567003", "978 또는 979"},  // an ISSN's prefix, valid check digit
      {"979-11-6224-O27-4", "숫자와 하이픈"},
      {"", "13자리"},
  };
  for (const Case& c : cases) {
    auto isbn = ParseIsbn(c.text);
    ASSERT_FALSE(isbn.ok()) << c.text;
    EXPECT_NE(isbn.error().message().find(c.says), std::string::npos)
        << c.text << ": " << isbn.error().message();
  }
}

TEST(Isbn, CheckDigitOfKnownCodes) {
  // Check digits printed on real books' barcodes.
  EXPECT_EQ(Ean13CheckDigit("978895674642"), 5);
  EXPECT_EQ(Ean13CheckDigit("979116224027"), 4);
  EXPECT_EQ(Ean13CheckDigit("978000000000"), 2);
}

TEST(Isbn, AddonIsEmptyOrFiveDigits) {
  EXPECT_EQ(ParseIsbnAddon("").value(), "");
  EXPECT_EQ(ParseIsbnAddon(" 03810 ").value(), "03810");
  for (const char* bad : {"1234", "123456", "12a45", "１２３４５"}) {
    auto addon = ParseIsbnAddon(bad);
    ASSERT_FALSE(addon.ok()) << bad;
    EXPECT_NE(addon.error().message().find("5자리"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace quarvel
