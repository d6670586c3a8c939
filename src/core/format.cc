/*
 * Expands printf-like placeholders over a list of typed values and builds errors from the
 * resulting text. One scanner, FormatImpl, serves both Format and Errorf: it takes arguments
 * strictly left to right, one for each recognised placeholder, and the placeholder decides how the
 * value is converted. Errorf also hands it a slot in which it leaves the error wrapped by "%w". No
 * state outlives a call.
 */
#include "core/format.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace quarvel {
namespace {

std::string DefaultText(const FmtArg& arg) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<V, int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<V, double>) {
          return PlainNumber(v);
        } else {
          return v.message();
        }
      },
      arg.value());
}

// A real is cut toward zero, so 2.9 under "%d" prints 2; a text or an error counts as 0.
int64_t AsInteger(const FmtArg& arg) {
  if (auto* i = std::get_if<int64_t>(&arg.value())) return *i;
  if (auto* d = std::get_if<double>(&arg.value())) return static_cast<int64_t>(*d);
  return 0;
}

double AsReal(const FmtArg& arg) {
  if (auto* d = std::get_if<double>(&arg.value())) return *d;
  if (auto* i = std::get_if<int64_t>(&arg.value())) return static_cast<double>(*i);
  return 0;
}

std::string FormatImpl(std::string_view fmt, std::initializer_list<FmtArg> args,
                       std::shared_ptr<const Error>* cause) {
  std::string out;
  auto next = args.begin();
  // Yields null once the arguments run out; surplus arguments are ignored.
  auto take = [&]() -> const FmtArg* { return next == args.end() ? nullptr : &*next++; };
  char buf[64];
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    // A "%" that ends the format is plain text, so "100%" prints unchanged.
    if (c != '%' || i + 1 >= fmt.size()) {
      out += c;
      continue;
    }
    std::string_view rest = fmt.substr(i + 1);
    auto starts = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
    if (starts("%")) {
      out += '%';
      i += 1;
      continue;
    }
    const char* spec = nullptr;
    size_t len = 0;
    // No entry is the start of another, so the order does not matter; a new one that begins like
    // an existing one must stand before it.
    for (const char* s : {"05d", ".0f", ".4f", "s", "d", "v", "w"}) {
      if (starts(s)) {
        spec = s;
        len = std::char_traits<char>::length(s);
        break;
      }
    }
    // An unknown placeholder takes no argument: "%x" prints as "%x", its "x" copied by the next
    // pass.
    if (!spec) {
      out += c;
      continue;
    }
    // Leaves i on the placeholder's last character; the loop's own step moves past it.
    i += len;
    const FmtArg* arg = take();
    if (!arg) {
      out += "%!MISSING";
      continue;
    }
    std::string_view sp(spec);
    if (sp == "05d") {
      std::snprintf(buf, sizeof buf, "%05lld", static_cast<long long>(AsInteger(*arg)));
      out += buf;
    } else if (sp == "d") {
      out += std::to_string(AsInteger(*arg));
    } else if (sp == ".0f") {
      // Rounding first leaves printf no half to decide: 2.5 arrives as 2, 3.5 as 4.
      std::snprintf(buf, sizeof buf, "%.0f", RoundHalfEven(AsReal(*arg)));
      out += buf;
    } else if (sp == ".4f") {
      std::snprintf(buf, sizeof buf, "%.4f", AsReal(*arg));
      out += buf;
    } else {
      // A "%w" given something other than an error prints like "%v" and leaves the slot free for a
      // later one.
      if (sp == "w" && cause && !*cause) {
        if (auto* e = std::get_if<Error>(&arg->value())) *cause = std::make_shared<Error>(*e);
      }
      out += DefaultText(*arg);
    }
  }
  return out;
}

}  // namespace

std::string PlainNumber(double x) {
  char buf[64];
  // Beyond this a decimal would print a row of made-up digits.
  constexpr double kPlainLimit = 1e15;
  if (std::isfinite(x) && std::fabs(x) < kPlainLimit) {
    std::snprintf(buf, sizeof buf, "%.4f", x);
    std::string text = buf;
    // The four decimals guarantee a point, where the trimming stops at the latest: 100 goes
    // "100.0000", "100.", "100".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    // For -0.00001 the text is "-0" by now; as "0" it fails the next test and ends up as "-1e-05".
    if (text == "-0") text = "0";
    // A value too small for four decimals is shown rather than hidden as 0.
    if (text != "0" || x == 0) return text;
  }
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}

double RoundHalfEven(double x) {
  double r = std::round(x);  // halves away from zero
  // Half of a tie ends in .25 or .75 and so is never a tie itself: 2.5 gives 1.25, 1, then 2; 3.5
  // gives 1.75, 2, then 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

std::string Format(std::string_view fmt, std::initializer_list<FmtArg> args) {
  return FormatImpl(fmt, args, nullptr);
}

Error Errorf(std::string_view fmt, std::initializer_list<FmtArg> args) {
  std::shared_ptr<const Error> cause;
  std::string msg = FormatImpl(fmt, args, &cause);
  return Error(std::move(msg), std::move(cause));
}

Error Errorf(ErrorKind kind, std::string_view fmt, std::initializer_list<FmtArg> args) {
  return Errorf(fmt, args).WithKind(kind);
}

std::string OneDecimal(double x) {
  char buf[512];  // room for every finite double written in full
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

}  // namespace quarvel
