/*
 * Turns ISBN text typed by a user into bare digits for encoding and a line for display, or an
 * error quoting the input. The checks run from characters to length, prefix and check digit, so
 * the later ones can index the digits freely.
 */
#include "barcode/isbn.h"

#include <cctype>

#include "core/format.h"
#include "core/strings.h"

namespace quarvel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int Ean13CheckDigit(std::string_view digits) {
  int sum = 0;
  for (size_t i = 0; i < 12 && i < digits.size(); ++i) {
    // Weights alternate 1 and 3 from the left: 978030640615 sums to 93, giving check digit 7.
    sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return (10 - sum % 10) % 10;
}

Result<Isbn> ParseIsbn(std::string_view text) {
  std::string given = TrimSpace(std::string(text));
  std::string body = given;
  if (body.size() >= 4 && std::toupper(static_cast<unsigned char>(body[0])) == 'I' &&
      std::toupper(static_cast<unsigned char>(body[1])) == 'S' &&
      std::toupper(static_cast<unsigned char>(body[2])) == 'B' &&
      std::toupper(static_cast<unsigned char>(body[3])) == 'N') {
    body = body.substr(4);
    if (!body.empty() && body[0] == ':') body = body.substr(1);
    body = TrimSpace(body);
  }
  std::string digits;
  for (char c : body) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c != '-' && c != ' ') {
      return Errorf("ISBN에 숫자와 하이픈이 아닌 글자가 있습니다: %s", {given});
    }
  }
  if (digits.size() != 13) {
    return Errorf("ISBN은 13자리여야 합니다 (%d자리): %s",
                  {static_cast<long long>(digits.size()), given});
  }
  if (digits.compare(0, 3, "978") != 0 && digits.compare(0, 3, "979") != 0) {
    return Errorf("ISBN은 978 또는 979로 시작해야 합니다: %s", {given});
  }
  const int check = Ean13CheckDigit(digits);
  if (digits[12] - '0' != check) {
    return Errorf("ISBN의 검사 숫자가 맞지 않습니다 (마지막 자리는 %d여야 합니다): %s",
                  {static_cast<long long>(check), given});
  }
  // The user's hyphens survive in the shown text: "isbn:978-0-306-40615-7" becomes "ISBN
  // 978-0-306-40615-7".
  return Isbn{digits, "ISBN " + TrimSpace(body)};
}

Result<std::string> ParseIsbnAddon(std::string_view text) {
  std::string addon = TrimSpace(std::string(text));
  if (addon.empty()) return addon;
  // Starts from the length test, so "1234" fails as "12a45" does.
  bool digitsOnly = addon.size() == 5;
  for (char c : addon) digitsOnly = digitsOnly && IsDigit(c);
  if (!digitsOnly) return Errorf("부가기호는 숫자 5자리여야 합니다: %s", {addon});
  return addon;
}

}  // namespace quarvel
