#include "render/set_sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/encoding.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/format.h"
#include "cover/output_files.h"
#include "cover/page_sizes.h"
#include "cover/sheet_layout.h"
#include "cover/sheet_layout_json.h"
#include "cover/source_versions.h"
#include "cover/upload_sets.h"
#include "pdf/fd_sink.h"
#include "render/file_identity.h"

namespace quarvel {

namespace {

// Changes whenever the same request would give a different sheet.
constexpr const char* kSheetFormat = "set-sheet 3";

// The pipeline of the program with the composition written into the sheet
// folder and the layout of what was composed kept.
class SheetSteps final : public CoverSteps {
 public:
  SheetSteps(const CoverSteps& program, std::string target)
      : program_(program), target_(std::move(target)) {}

  Result<CoverParams> checkSourcePaths(const CoverParams& p) const override {
    return program_.checkSourcePaths(p);
  }
  Result<PreparedSources> prepareImporterCompat(const CoverParams& p) const override {
    return program_.prepareImporterCompat(p);
  }
  StageOutput typesetAutoSpines(const CoverParams& p, const CoverWatch& watch) const override {
    return program_.typesetAutoSpines(p, watch);
  }
  // The sheets of the cover, written under the sheet's name.
  Result<std::string> composeSheets(const CoverParams& p, const CoverWatch& watch) const override {
    pdf::SheetWriter sheet;
    pdf::PageImporter importer(sheet.document());
    importer.ReadSourcesThrough(p.Sources);
    if (Status st = ComposeCover(sheet, importer, p, watch); !st) return st.error();
    // The layout the sheet was composed by, read from the same prepared pages.
    SourcePageSizes sizes;
    auto layout = GetSheetLayout(p, 0, sizes);
    if (!layout) return layout.error();
    layout_ = std::move(layout.value());
    return writeCoverFile(target_, [&](int fd) -> Status {
      pdf::FdSink sink(fd);
      Status st = sheet.Write(sink);
      return sink.writeFailure() ? *sink.writeFailure() : st;
    }, nullptr, [&] { return CheckCoverSourcesUnchanged(p); });
  }
  std::string restoreOutputLocation(const std::string& written, const std::vector<spaceFixPair>&,
                                    const CoverParams&) const override {
    return written;
  }
  void openCover(const std::string&) const override {}

  const Json& layout() const { return layout_; }

 private:
  const CoverSteps& program_;
  std::string target_;
  mutable Json layout_;
};

// The layout's items as indices of the request the sheet was asked for.
Json shiftItems(Json layout, size_t setIndex) {
  if (layout.contains("panels") && layout["panels"].is_array()) {
    for (Json& panel : layout["panels"]) {
      if (panel.contains("item") && panel["item"].is_number_unsigned()) {
        // A flap's item is in flapPages, two to a set.
        const std::string kind = panel.value("kind", "");
        const size_t perSet = kind == "frontFlap" || kind == "backFlap" ? 2 : 3;
        panel["item"] = panel["item"].get<size_t>() + perSet * setIndex;
      }
    }
  }
  if (layout.contains("spread") && layout["spread"].is_object()) {
    Json& spread = layout["spread"];
    if (spread.contains("item") && spread["item"].is_number_unsigned()) {
      spread["item"] = spread["item"].get<size_t>() + 3 * setIndex;
    }
  }
  return layout;
}

// The kept layout of a sheet whose PDF is there too; marks it as just used.
std::optional<Json> keptLayout(const std::string& pdf, const std::string& json) {
  if (!IsRegularFile(pdf)) return std::nullopt;
  auto text = ReadFileBounded(json, 1 << 20);
  if (!text) return std::nullopt;
  Json layout = Json::parse(*text, nullptr, false);
  if (layout.is_discarded() || !layout.is_object()) return std::nullopt;
  (void)TouchFile(json);  // a sheet whose mark stays old is only trimmed sooner
  return layout;
}

}  // namespace

void TrimSetSheets(const std::string& folder, size_t keep) {
  struct Kept {
    std::string stem;
    int64_t time;
  };
  std::vector<Kept> sheets;
  for (const std::string& name : FolderEntries(folder)) {
    if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) continue;
    const std::string stem = JoinPath(folder, name.substr(0, name.size() - 5));
    if (auto id = IdentifyFile(stem + ".json")) sheets.push_back({stem, id->modifiedNs});
  }
  if (sheets.size() <= keep) return;
  std::sort(sheets.begin(), sheets.end(), [](const Kept& a, const Kept& b) { return a.time > b.time; });
  for (size_t i = keep; i < sheets.size(); ++i) {
    RemoveQuietly(sheets[i].stem + ".json");
    RemoveQuietly(sheets[i].stem + ".pdf");
  }
}

std::string DefaultSetSheetFolder() {
  const std::string cache = UserCacheDir();
  return cache.empty() ? "" : JoinPath(cache, "sheets");
}

CoverParams SetSheetRequest(const CoverParams& request, size_t setIndex) {
  CoverParams one = uploadSetRequest(request, setIndex);
  // One sheet is one file whatever the request says; its name is the sheet's.
  one.UploadFilePerSet = false;
  one.OutputSetNumber = 0;
  return one;
}

Result<std::string> SetSheetName(const CoverParams& oneSet) {
  std::string text = std::string(kSheetFormat) + "\n" + EncodeJson(oneSet).dump();
  std::optional<Error> failure;
  ForEachPageItem(oneSet, [&](const CoverPageItem& item) {
    if (failure || item.IsEmpty()) return;
    auto id = IdentifyFile(item.FilePath);
    if (!id) {
      failure = Errorf("원본 파일을 읽을 수 없습니다: %s: %w", {item.FilePath, id.error()});
      return;
    }
    text += "\n" + item.FilePath + "\n" + id->Text();
  });
  if (failure) return *failure;
  return Sha256Hex(text);
}

Result<SetSheet> MakeSetSheet(const CoverSteps& program, const CrashSink& crashes,
                              const CoverParams& request, size_t setIndex,
                              const std::string& folder) {
  if (request.CoverPages.size() < 3 * (setIndex + 1)) {
    return Errorf("세트 %d가 없습니다", {static_cast<long long>(setIndex + 1)});
  }
  if (folder.empty()) return Error("표지 미리보기를 저장할 폴더가 없습니다");
  CoverParams one = SetSheetRequest(request, setIndex);
  // A missing source is told as the cover would tell it.
  if (auto checked = program.checkSourcePaths(one); !checked) return checked.error();
  auto name = SetSheetName(one);
  if (!name) return name.error();
  const std::string stem = JoinPath(folder, *name);
  const std::string pdf = stem + ".pdf", json = stem + ".json";
  if (auto layout = keptLayout(pdf, json)) return SetSheet{pdf, shiftItems(*layout, setIndex)};

  if (Status st = MakeDirAll(folder, 0700); !st) {
    return Errorf("표지 미리보기 폴더를 만들 수 없습니다: %s: %w", {folder, st.error()});
  }
  SheetSteps steps(program, pdf);
  auto written = makeCoverInternal(steps, crashes, false, one);
  if (!written) return written.error();
  // The layout last: a sheet counts as kept only once both are there.
  if (Status st = WriteFileWhole(json, steps.layout().dump()); !st) {
    return Errorf("표지 미리보기를 저장할 수 없습니다: %w", {st.error()});
  }
  TrimSetSheets(folder, kKeptSheets);
  return SetSheet{*written, shiftItems(steps.layout(), setIndex)};
}

}  // namespace quarvel
