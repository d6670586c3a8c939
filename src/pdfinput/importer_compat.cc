#include "pdfinput/importer_compat.h"

#include "cover/cover_set.h"

#include <future>
#include <map>
#include <memory>
#include <system_error>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/pinned_files.h"
#include "core/process_temp.h"
#include "cover/source_versions.h"
#include "pdfinput/compat_checks.h"
#include "pdfinput/compat_convert.h"

namespace quarvel {
namespace {

Result<importerCompatibilityStatus> Examine(const std::string& path) {
  importerCompatibilityStatus st;
  // The byte scan and the structure check read the file independently: the
  // scan runs beside the check, on a thread of its own when one can be had.
  auto scan = [&] { return fileContainsAnyToken(path, UnsupportedFilterTokens()); };
  std::future<Result<bool>> scanning;
  try {
    scanning = std::async(std::launch::async, scan);
  } catch (const std::system_error&) {
    scanning = std::async(std::launch::deferred, scan);
  }
  auto indirect = pdfHasIndirectPageContentArrays(path);
  auto tokens = scanning.get();
  if (!tokens) return Errorf("PDF 필터 확인 실패: %w", {tokens.error()});
  st.usesUnsupportedFilter = *tokens;
  if (!indirect) return indirect.error();
  st.hasIndirectContentArrays = *indirect;
  // The check above opened the file and read every page with the importer's
  // own parser, so the importer can open it.
  st.parserCompatible = true;
  return st;
}

// Makes one converted copy; on failure the copy is removed. Gives `path`
// itself when the source turns out to need no conversion: its bytes named
// the ASCII85 filter (a title, chance bytes in compressed data) without any
// stream using it, and nothing else needs changing.
Result<std::string> Convert(const std::string& path, int page,
                            const importerCompatibilityStatus& st) {
  auto dir = ProcessTempDir();
  if (!dir) return Errorf("호환 PDF 임시 파일 생성 실패: %w", {dir.error()});
  auto made = CreateUniqueFile(*dir, "Quarvel_FPDICompat-", ".pdf");
  if (!made) return Errorf("호환 PDF 임시 파일 생성 실패: %w", {made.error()});
  std::string temp = *made;
  Status converted;
  bool arraysLeft = st.hasIndirectContentArrays;
  if (!st.parserCompatible) {
    converted = extractSinglePageImporterCompatible(path, temp, page);
    arraysLeft = false;
  } else if (st.usesUnsupportedFilter) {
    auto n = normalizeASCII85Streams(path, temp);
    if (n) {
      arraysLeft = false;  // the ASCII85 conversion writes the arrays in place too
    } else if (!IsNoASCII85StreamError(n.error())) {
      converted = n.error();
      arraysLeft = false;
    } else if (!arraysLeft) {
      RemoveQuietly(temp);
      return path;
    }
  }
  if (arraysLeft) {
    auto n = normalizeIndirectPageContentArraysFile(path, temp);
    if (!n) converted = n.error();
  }
  if (!converted.ok()) {
    RemoveQuietly(temp);
    return converted.error();
  }
  if (!importerSourceCompatible(temp)) {
    RemoveQuietly(temp);
    return Error(ErrorKind::kNotPdf, "PDF 호환 변환 후에도 표지 조립 파서가 파일을 읽지 못했습니다");
  }
  return temp;
}

// A reader's error names the open file it read through; the user knows the
// source by its own path.
Error NamedAs(const Error& e, const CoverParams& params) {
  if (!params.Sources) return e;
  return Error(e.kind(), params.Sources->Named(e.message()),
               e.cause() ? std::make_shared<const Error>(*e.cause()) : nullptr);
}

}  // namespace

void cleanupImporterCompatibleTemps(const std::vector<std::string>& paths) {
  RemoveAllQuietly(paths);
}

Result<PreparedSources> prepareImporterCompatibleParams(const CoverParams& params) {
  PreparedSources out{params, {}, {}};
  std::map<std::string, importerCompatibilityStatus> statuses;
  std::map<std::string, std::string> conversions;
  auto fail = [&](const Error& e) -> Result<PreparedSources> {
    cleanupImporterCompatibleTemps(out.tempFiles);
    return e;
  };

  std::vector<CoverPageItem*> items;
  ForEachPageItem(out.params, [&](CoverPageItem& item) { items.push_back(&item); });
  for (CoverPageItem* each : items) {
    CoverPageItem& item = *each;
    if (item.IsEmpty()) continue;
    const std::string path = item.FilePath;
    // A source the call holds open is read through that open file.
    const std::string read = SourceReadPath(params, path);
    auto known = statuses.find(path);
    if (known == statuses.end()) {
      auto st = Examine(read);
      if (!st) return fail(NamedAs(st.error(), params));
      known = statuses.emplace(path, *st).first;
    }
    const importerCompatibilityStatus st = known->second;
    int page = item.SourcePageNo();
    if (page < 1) page = 1;
    std::string key = st.parserCompatible
                          ? path
                          : path + std::string(1, '\0') + Format("page:%d", {page});

    auto converted = conversions.find(key);
    if (converted != conversions.end()) {
      if (!st.parserCompatible && converted->second != path) {
        item.UsePage(converted->second, 1);
      } else {
        item.FilePath = converted->second;
      }
      continue;
    }
    if (st.usesUnsupportedFilter || st.hasIndirectContentArrays || !st.parserCompatible) {
      auto temp = Convert(read, page, st);
      if (!temp) return fail(NamedAs(temp.error(), params));
      if (*temp == read) {
        conversions.emplace(key, path);
        continue;
      }
      conversions.emplace(key, *temp);
      out.tempFiles.push_back(*temp);
      out.fixes.push_back(spaceFixPair{path, *temp});
      if (st.parserCompatible) {
        item.FilePath = *temp;
      } else {
        item.UsePage(*temp, 1);  // the substitute holds only that page
      }
    } else {
      conversions.emplace(key, path);
    }
  }
  return out;
}

}  // namespace quarvel
