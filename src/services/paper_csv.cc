/*
 * Reads paper stocks from CSV lines of a name and a thickness in micrometres, and writes a list in
 * the same form. Reading goes line by line and stops at the first bad line, naming its number; the
 * finished list then has to pass CheckPaperStocks.
 */
#include "services/paper_csv.h"

#include <cmath>
#include <cstdlib>

#include "core/format.h"
#include "core/strings.h"

namespace quarvel {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The cells of one line; false when a quoted cell is not closed.
bool SplitCsvLine(std::string_view line, std::vector<std::string>& cells) {
  // Starting with one empty cell keeps cells.back() valid. The line "A ""x""",94 gives the cells A
  // "x" and 94, and a trailing comma gives a last empty cell.
  cells.assign(1, "");
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return !quoted;
}

// A plain decimal number ("94", "92.5"); false for anything else.
bool ReadMicrometres(const std::string& cell, double& out) {
  const std::string t = TrimSpace(cell);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  // The number must reach the end of the cell, so "94 g" is refused, and so are "inf" and "nan",
  // which strtod would accept.
  return end == t.c_str() + t.size() && std::isfinite(out);
}

// Quotes a cell that holds a separator, quote or line break, or has blanks at its ends: A "x", B
// becomes "A ""x"", B".
std::string Quoted(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos && TrimSpace(cell) == cell) return cell;
  std::string out = "\"";
  for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

Result<std::vector<PaperStock>> ParsePaperCsv(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::vector<PaperStock> stocks;
  std::vector<size_t> lines;  // the line of each stock, for messages
  bool header = false;
  std::vector<std::string> cells;
  size_t lineNo = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank lines are counted too, so the numbers in messages match the file.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimSpace(line).empty()) continue;
    const std::string at = Format("CSV %d번째 줄", {lineNo});
    if (!SplitCsvLine(line, cells)) return Errorf("%s: 따옴표가 닫히지 않았습니다", {at});
    double um = 0;
    const bool number = cells.size() >= 2 && ReadMicrometres(cells[1], um);
    // One heading line is allowed, before the first stock; a later line without a number is an
    // error.
    if (stocks.empty() && !header && !number && cells.size() == 2) {
      header = true;  // names the columns
      continue;
    }
    if (cells.size() != 2) return Errorf("%s: 이름과 두께(µm) 두 칸이어야 합니다 (%d칸)", {at, cells.size()});
    if (!number) return Errorf("%s: 두께(µm)가 숫자가 아닙니다: %s", {at, TrimSpace(cells[1])});
    stocks.push_back({"", TrimSpace(cells[0]), um});
    // Kept in step with `stocks`, so that the check can name the line of each stock.
    lines.push_back(lineNo);
  }
  if (Status st = CheckPaperStocks(stocks, "CSV", false, &lines); !st) return st.error();
  if (stocks.empty()) return Error("CSV에 용지가 없습니다");
  return stocks;
}

std::string FormatPaperCsv(const std::vector<PaperStock>& stocks) {
  // The byte-order mark lets spreadsheet programs recognise UTF-8; ParsePaperCsv drops it again.
  std::string out(kBom);
  out += "이름,두께(µm)\r\n";
  for (const PaperStock& s : stocks) out += Quoted(s.Name) + "," + PlainNumber(s.Micrometres) + "\r\n";
  return out;
}

}  // namespace quarvel
