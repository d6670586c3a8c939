// Paper stocks as CSV, for a shop's other machines: one stock a row, its
// name and the thickness of one sheet in micrometres. A header row is
// written and, when its second cell is no number, skipped on reading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "services/paper_library.h"

namespace quarvel {

// Rows of "name,micrometres" (quotes as spreadsheets write them, a UTF-8
// byte order mark, blank lines and CR LF allowed). A broken row (not two
// cells, no number, a refused stock) is an error naming its line; nothing
// is taken then. The stocks have no keys.
Result<std::vector<PaperStock>> ParsePaperCsv(std::string_view text);

// The header row and one row per stock, UTF-8 with a byte order mark (so
// that spreadsheet programs read the Korean names), CR LF line ends.
std::string FormatPaperCsv(const std::vector<PaperStock>& stocks);

}  // namespace quarvel
