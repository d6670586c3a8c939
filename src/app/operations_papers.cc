// The paper library: GetPaperLibrary, SavePaperLibrary, ImportPaperCsv,
// ExportPaperCsv. The page keeps the list it shows; the backend checks and
// stores it, and reads and writes its CSV form through the file dialogs.
#include <cctype>

#include "app/app.h"
#include "app/operations.h"
#include "core/files.h"
#include "core/format.h"
#include "core/strings.h"
#include "services/paper_csv.h"
#include "services/paper_library.h"

namespace quarvel {
namespace {

// A CSV of many thousand stocks; a larger file is not one.
constexpr uint64_t kMaxPaperCsvBytes = uint64_t{1} << 20;

bool HasCsvExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".csv";
}

FileFilter CsvFilter() { return {"CSV 파일 (*.csv)", {"*.csv", "*.CSV"}, {"text/csv"}}; }

}  // namespace

void RegisterPaperOperations(App& app, OperationTable& ops) {
  // {"stocks": [...]}, or {"stocks": null} when the built-in table applies.
  ops.Add("GetPaperLibrary", [&app]() {
    auto stocks = app.paperLibrary().Stocks();
    return Json{{"stocks", stocks ? EncodeJson(PaperStockList{*stocks}) : Json(nullptr)}};
  });
  ops.Add("SavePaperLibrary", [&app](const PaperStockList& list) { return app.paperLibrary().Save(list.Stocks); });
  // {"path": ..., "stocks": [{"name", "micrometres"}]}, or null when cancelled.
  ops.Add("ImportPaperCsv", [&app]() -> Result<Json> {
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    DialogOptions options;
    options.title = "용지 목록 CSV 가져오기";
    options.filters = {CsvFilter()};
    auto chosen = (*shell)->OpenFileDialog(options, false);
    if (!chosen) return chosen.error();
    if (chosen->empty() || TrimSpace(chosen->front()).empty()) return Json(nullptr);
    const std::string path = TrimSpace(chosen->front());
    auto text = ReadFileBounded(path, kMaxPaperCsvBytes);
    if (!text) return Errorf("용지 목록 CSV를 읽지 못했습니다: %w", {text.error()});
    auto stocks = ParsePaperCsv(*text);
    if (!stocks) return Errorf("용지 목록 CSV를 가져오지 못했습니다: %w", {stocks.error()});
    Json list = Json::array();
    for (const PaperStock& s : *stocks) list.push_back({{"name", s.Name}, {"micrometres", s.Micrometres}});
    return Json{{"path", path}, {"stocks", list}};
  });
  // The saved path, or "" when cancelled.
  ops.Add("ExportPaperCsv", [&app](const PaperStockList& list) -> Result<std::string> {
    const std::vector<PaperStock>& stocks = list.Stocks;
    if (Status st = CheckPaperStocks(stocks, "용지 목록", false); !st) return st.error();
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    DialogOptions options;
    options.title = "용지 목록 CSV 내보내기";
    options.defaultFilename = "Quarvel-용지.csv";
    options.filters = {CsvFilter()};
    auto chosen = (*shell)->SaveFileDialog(options);
    if (!chosen) return chosen.error();
    std::string path = TrimSpace(*chosen);
    if (path.empty()) return std::string();
    if (!HasCsvExtension(path)) path += ".csv";
    if (Status st = WriteFileWhole(path, FormatPaperCsv(stocks)); !st) {
      return Errorf("용지 목록 CSV를 저장하지 못했습니다: %w", {st.error()});
    }
    return path;
  });
}

}  // namespace quarvel
