/*
 * Checks lists of paper stocks, turns them into JSON and back, and keeps the stored list of one
 * run. Reading and saving share the same row checks, so a file edited by hand must meet the rules
 * a save does. The store loads lazily: whichever of reading or saving comes first triggers the
 * load, and later calls use the result held in memory. That result and its two flags are shared
 * under one mutex.
 */
#include "services/paper_library.h"

#include <cmath>
#include <set>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "cover/spine_makeup.h"

namespace quarvel {
namespace {

constexpr std::string_view kPaperLibraryKind = "quarvel-papers";
// Many thousand stocks; a larger file is not ours.
constexpr uint64_t kMaxPaperLibraryBytes = uint64_t{1} << 20;
constexpr size_t kMaxStocks = 1000;

// One field table serves both decoding and encoding, so the two cannot drift apart. The quoted
// names are the file's format: renaming one makes stored files unreadable under the old name.
constexpr auto kStockFields = [](auto& s, auto&& field) {
  field("key", s.Key);
  field("name", s.Name);
  field("micrometres", s.Micrometres);
};

}  // namespace

Status DecodeJson(const Json& j, PaperStock& out) { return DecodeRecord(j, "PaperStock", out, kStockFields); }
Json EncodeJson(const PaperStock& s) { return EncodeRecord(s, kStockFields); }

// Stops at the first wrong row, leaving the rows before it in `out`; callers should use the list
// only on success.
Status DecodeJson(const Json& j, PaperStockList& out) {
  out.Stocks.clear();
  if (!j.is_array()) return Error("용지 목록은 목록이어야 합니다");
  for (size_t i = 0; i < j.size(); ++i) {
    PaperStock s;
    if (Status st = DecodeJson(j[i], s); !st) return Errorf("용지 목록 %d번째 줄: %w", {i + 1, st.error()});
    out.Stocks.push_back(std::move(s));
  }
  return Status::Ok();
}

Json EncodeJson(const PaperStockList& list) {
  Json out = Json::array();
  for (const PaperStock& s : list.Stocks) out.push_back(EncodeJson(s));
  return out;
}

// Stops at the first refusal, row by row. Names are compared trimmed, so "Art 120" and "Art 120 "
// count as the same paper.
Status CheckPaperStocks(const std::vector<PaperStock>& stocks, std::string_view what, bool withKeys,
                        const std::vector<size_t>* rows) {
  if (stocks.size() > kMaxStocks) return Errorf("%s: 용지는 %d개까지입니다", {what, kMaxStocks});
  std::set<std::string> names, keys;
  for (size_t i = 0; i < stocks.size(); ++i) {
    const PaperStock& s = stocks[i];
    const std::string name = TrimSpace(s.Name);
    // With `rows` {2, 5} the second stock is named as row 5, the line it came from; without `rows`
    // it is row 2.
    const size_t rowNo = rows && i < rows->size() ? (*rows)[i] : i + 1;
    const std::string row = Format("%s %d번째 줄", {what, rowNo});
    if (name.empty()) return Errorf("%s: 용지 이름이 비어 있습니다", {row});
    // NaN and infinity are refused here too, not just values out of range.
    if (!(std::isfinite(s.Micrometres) && s.Micrometres > 0 && s.Micrometres <= kMaxStockMicrometres)) {
      return Errorf("%s(%s): 두께는 0보다 크고 %v µm 이하여야 합니다: %v",
                    {row, name, kMaxStockMicrometres, s.Micrometres});
    }
    if (!names.insert(name).second) return Errorf("%s(%s): 같은 이름의 용지가 이미 있습니다", {row, name});
    if (!withKeys) continue;
    if (TrimSpace(s.Key).empty()) return Errorf("%s(%s): 용지 키가 비어 있습니다", {row, name});
    if (!keys.insert(s.Key).second) return Errorf("%s(%s): 같은 키의 용지가 이미 있습니다: %s", {row, name, s.Key});
  }
  return Status::Ok();
}

std::string FormatPaperLibrary(const std::vector<PaperStock>& stocks) {
  Json list = Json::array();
  for (const PaperStock& s : stocks) list.push_back(EncodeJson(s));
  Json doc = {{"kind", kPaperLibraryKind}, {"version", 1}, {"stocks", list}};
  return doc.dump(2) + "\n";
}

// Parsing runs without exceptions: broken JSON comes back as a discarded value. The reader gathers
// its error while it goes, so its state must be asked before the stocks are used.
Result<std::vector<PaperStock>> ParsePaperLibrary(std::string_view text) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error("JSON 형식이 아닙니다");
  if (!doc.is_object() || doc.value("kind", "") != kPaperLibraryKind) return Error("용지 목록 파일이 아닙니다");
  std::vector<PaperStock> stocks;
  JsonRecordReader reader(doc, "용지 목록");
  reader.List("stocks", stocks, [](const Json& item, PaperStock& s) { return DecodeJson(item, s); });
  if (!reader.ok()) return reader.status().error();
  if (Status st = CheckPaperStocks(stocks, "용지 목록"); !st) return st.error();
  return stocks;
}

std::string PaperLibraryPath(const std::string& configPath) {
  return JoinPath(DirName(configPath), "papers.json");
}

std::optional<std::vector<PaperStock>> PaperLibraryStore::Stocks(std::string* notice) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!loaded_) LoadLocked(notice);
  return stocks_;
}

// The caller must hold mu_. `loaded_` is set before anything can fail, so a missing or damaged
// file is looked at once and not again at every call.
void PaperLibraryStore::LoadLocked(std::string* notice) {
  loaded_ = true;
  if (!FileExists(path_)) return;
  auto text = ReadFileBounded(path_, kMaxPaperLibraryBytes);
  // A failed read and a failed parse end in the same Result, so both are handled as a damaged file
  // below.
  Result<std::vector<PaperStock>> parsed = text ? ParsePaperLibrary(*text) : Result<std::vector<PaperStock>>(text.error());
  if (parsed) {
    stocks_ = std::move(parsed.value());
    return;
  }
  // Kept for the user to look at or mend; the next save starts a new file.
  auto moved = MoveAside(path_, ".damaged");
  std::string told =
      moved ? Format("용지 목록 파일을 읽을 수 없어 %s(으)로 옮겨 두고 기본 용지 목록을 씁니다: %s",
                     {*moved, parsed.error().message()})
            : Format("용지 목록 파일을 읽을 수 없어 기본 용지 목록을 씁니다 (파일은 그대로 두었습니다): %s: %s",
                     {path_, parsed.error().message()});
  // Nothing clears this flag again: every later Save of this store is refused while the old file
  // stays in its place.
  if (!moved) unreadable_ = true;
  if (notice) *notice = told;
}

Status PaperLibraryStore::Save(const std::vector<PaperStock>& stocks) {
  if (Status st = CheckPaperStocks(stocks, "용지 목록"); !st) return st;
  std::lock_guard<std::mutex> lock(mu_);
  // Loading must come before writing: it is what moves a damaged file aside, or finds that it
  // cannot be moved.
  if (!loaded_) LoadLocked(nullptr);
  // A damaged file that could not be moved aside is never written over.
  if (unreadable_) return Errorf("용지 목록 파일을 읽을 수 없어 저장하지 않았습니다: %s", {path_});
  if (Status made = MakeDirAll(DirName(path_), 0700); !made) return made;
  if (Status st = WriteFileWhole(path_, FormatPaperLibrary(stocks), true); !st) {
    return Errorf("용지 목록을 저장하지 못했습니다: %w", {st.error()});
  }
  // Updated only after the write succeeded, so a failed save leaves the list in memory as it was.
  stocks_ = stocks;
  return Status::Ok();
}

}  // namespace quarvel
