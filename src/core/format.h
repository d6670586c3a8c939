// printf-like formatting of the system's messages.
//
// Placeholders: "%s" text, "%d" integer, "%05d" integer padded to five digits,
// "%.0f" real without decimals (halves to the even neighbour), "%.4f" real with
// four decimals, "%v" a value's default text (an error's message, a real as
// PlainNumber prints it), "%w" an error's message that also becomes the cause
// of the error built by Errorf, "%%" a percent sign. A placeholder without an argument prints "%!MISSING".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.h"

namespace quarvel {

class FmtArg {
 public:
  FmtArg(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  FmtArg(const std::string& s) : v_(s) {}              // NOLINT
  FmtArg(const char* s) : v_(std::string(s ? s : "")) {}  // NOLINT
  FmtArg(int i) : v_(static_cast<int64_t>(i)) {}       // NOLINT
  FmtArg(long i) : v_(static_cast<int64_t>(i)) {}      // NOLINT
  FmtArg(long long i) : v_(static_cast<int64_t>(i)) {} // NOLINT
  FmtArg(unsigned i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  FmtArg(unsigned long i) : v_(static_cast<int64_t>(i)) {}  // NOLINT
  FmtArg(double d) : v_(d) {}                          // NOLINT
  FmtArg(const Error& e) : v_(e) {}                    // NOLINT

  const std::variant<std::string, int64_t, double, Error>& value() const { return v_; }

 private:
  std::variant<std::string, int64_t, double, Error> v_;
};

// Formats `fmt` with `args`; see the placeholders above.
std::string Format(std::string_view fmt, std::initializer_list<FmtArg> args);

// Builds an Error whose message is Format(fmt, args); the argument taken by the
// first "%w" becomes the error's cause, and its kind the error's kind.
Error Errorf(std::string_view fmt, std::initializer_list<FmtArg> args);
// The same with the kind given (it wins over the cause's).
Error Errorf(ErrorKind kind, std::string_view fmt, std::initializer_list<FmtArg> args);

// A real as "%v" prints it: a plain decimal with at most four decimals and no
// trailing zeros (7057528, 9.4); exponent notation only for a magnitude of
// 1e15 or more, or one too small for four decimals.
std::string PlainNumber(double x);

// A length as messages show it: one decimal, always ("3.0", "15.4").
std::string OneDecimal(double x);

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double x);

}  // namespace quarvel
