// The shop's paper library: the stocks every paper list offers, each with a
// key that sets refer to, a name and the thickness of one sheet. Kept as a
// small JSON file beside the configuration; a file that cannot be read is
// moved aside (never written over) and the interface's built-in table is
// used until the next save.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fields.h"

namespace quarvel {

struct PaperStock {
  std::string Key;
  std::string Name;
  double Micrometres = 0;
};

Status DecodeJson(const Json& j, PaperStock& out);
Json EncodeJson(const PaperStock& stock);

// A list of stocks as an operation's argument: a JSON array of stocks; a
// wrong row is an error naming it.
struct PaperStockList {
  std::vector<PaperStock> Stocks;
};
Status DecodeJson(const Json& j, PaperStockList& out);
Json EncodeJson(const PaperStockList& list);

// The checks of a stock list, naming the row (1-based) and the stock: a key
// or name that is empty or taken by an earlier row, a thickness not above 0
// or over kMaxStockMicrometres. `what` begins each message ("용지 목록").
// Keys are not checked when `withKeys` is false (a CSV has none); `rows`,
// when given, holds the row number to name for each stock (a file's line).
Status CheckPaperStocks(const std::vector<PaperStock>& stocks, std::string_view what, bool withKeys = true,
                        const std::vector<size_t>* rows = nullptr);

// The file's form: {"kind": "quarvel-papers", "version": 1, "stocks": [...]}.
std::string FormatPaperLibrary(const std::vector<PaperStock>& stocks);
Result<std::vector<PaperStock>> ParsePaperLibrary(std::string_view text);

// "papers.json" beside the configuration file.
std::string PaperLibraryPath(const std::string& configPath);

// The stored library of one run: read once, written whole and atomically.
class PaperLibraryStore {
 public:
  explicit PaperLibraryStore(std::string path) : path_(std::move(path)) {}

  // The stored stocks, or none when there is no file or it could not be read
  // (then the built-in table applies). The first read of a damaged file moves
  // it aside and gives, once, a Korean notice saying where it went.
  std::optional<std::vector<PaperStock>> Stocks(std::string* notice = nullptr);
  // Checks the list and writes it; nothing is written when a row is refused.
  Status Save(const std::vector<PaperStock>& stocks);

  const std::string& path() const { return path_; }

 private:
  void LoadLocked(std::string* notice);

  std::string path_;
  std::mutex mu_;
  bool loaded_ = false;
  bool unreadable_ = false;  // damaged and still in its place
  std::optional<std::vector<PaperStock>> stocks_;
};

}  // namespace quarvel
