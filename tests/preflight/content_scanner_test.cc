// The streaming content scanner: operators with their operands from content
// fed in pieces of any size (a token may be cut anywhere between two writes),
// strings, arrays, dictionaries, comments and inline picture data passed over.
#include "preflight/content_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quarvel::preflight {
namespace {

// "op a b c" per operator: numbers as %g, names with their slash, booleans,
// and "?" for a string, array or dictionary.
std::vector<std::string> Scan(const std::string& content, size_t piece) {
  std::vector<std::string> seen;
  ContentScanner scanner([&seen](std::string_view op, ContentScanner::Operands operands) {
    std::string line(op);
    for (const Operand& o : operands) {
      line += ' ';
      char buf[32];
      switch (o.kind) {
        case Operand::Kind::Number:
          std::snprintf(buf, sizeof buf, "%g", o.number);
          line += buf;
          break;
        case Operand::Kind::Name:
          line += o.name;
          break;
        case Operand::Kind::Bool:
          line += o.truth ? "true" : "false";
          break;
        case Operand::Kind::Other:
          line += '?';
          break;
      }
    }
    seen.push_back(line);
  });
  const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
  for (size_t at = 0; at < content.size(); at += piece) {
    scanner.write(bytes + at, std::min(piece, content.size() - at));
  }
  scanner.finish();
  return seen;
}

TEST(ContentScanner, GivesEachOperatorItsOperandsHoweverTheContentIsCut) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
  } cases[] = {
      {"matrix and picture", "q 1 0 0 1 10.5 -20 cm /Im1 Do Q",
       {"q", "cm 1 0 0 1 10.5 -20", "Do /Im1", "Q"}},
      {"numbers of every form", "-.5 +3 12.25 0.000001 007 d1", {"d1 -0.5 3 12.25 1e-06 7"}},
      {"delimiters end tokens", "/F1 12 Tf[(x)-250(y)]TJ/F2 9 Tf", {"Tf /F1 12", "TJ ?", "Tf /F2 9"}},
      {"strings with nested and escaped parentheses",
       "(a \\) b (c) Q d) Tj (\\\\) Tj", {"Tj ?", "Tj ?"}},
      {"hex strings and marked content", "<41 42>Tj /P <</MCID 0 /Alt (x)>> BDC EMC <>Tj",
       {"Tj ?", "BDC /P ?", "EMC", "Tj ?"}},
      {"comments run to the line end", "% q Q cm\rq % Do\n Q", {"q", "Q"}},
      {"booleans and null", "true false null gs", {"gs true false ?"}},
      {"inline picture data passed over to its EI",
       std::string("BI /W 2 /H 2 /BPC 8 /CS /G /D [1 0] ID ") + std::string("\x01" "EI\x02 EIx Q", 10) +
           " EI Q",
       {"BI", "ID /W 2 /H 2 /BPC 8 /CS /G /D ?", "EI", "Q"}},
      {"an inline picture ends at the content's end", "BI /W 1 /H 1 ID \x7f EI", {"BI", "ID /W 1 /H 1", "EI"}},
      {"no operator inside an array", "[ 1 q 2 ] 3 Tc", {"Tc ? 3"}},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, c.content.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(Scan(c.content, piece), c.expected);
    }
  }
}

TEST(ContentScanner, AStreamEndsItsLastTokenAndOperandsCarryToTheNext) {
  // A page's content streams are read as one; each ends between tokens.
  std::vector<std::string> seen;
  ContentScanner scanner([&seen](std::string_view op, ContentScanner::Operands operands) {
    seen.push_back(std::string(op) + " " + std::to_string(operands.size()));
  });
  for (const std::string part : {"q 1 0 0", "1 0 0 cm Q", "q"}) {
    scanner.write(reinterpret_cast<const unsigned char*>(part.data()), part.size());
    scanner.finish();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"q 0", "cm 6", "Q 0", "q 0"}));
}

}  // namespace
}  // namespace quarvel::preflight
