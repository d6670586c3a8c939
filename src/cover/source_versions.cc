/*
 * Pins a request's source files for the length of a cover run: they are opened once into a shared
 * PinnedFiles, reads are directed through it, and it is asked at the end whether a file changed.
 */
#include "cover/source_versions.h"

#include <memory>
#include <optional>

#include "core/format.h"
#include "core/pinned_files.h"
#include "cover/cover_set.h"

namespace quarvel {

Result<CoverParams> OpenCoverSources(CoverParams params) {
  if (params.Sources) return params;
  auto sources = std::make_shared<PinnedFiles>();
  std::optional<Error> failure;
  ForEachPageItem(params, [&](const CoverPageItem& item) {
    if (failure || item.IsEmpty()) return;
    if (Status st = sources->Add(item.FilePath); !st) {
      failure = Errorf("원고 파일을 열 수 없습니다: %s: %w", {item.FilePath, st.error()});
    }
  });
  if (failure) return *failure;
  // Attached only after every file has opened, so a returned request never holds a partial set.
  params.Sources = std::move(sources);
  return params;
}

std::string SourceReadPath(const CoverParams& params, const std::string& path) {
  return params.Sources ? params.Sources->ReadPath(path) : path;
}

Status CheckCoverSourcesUnchanged(const CoverParams& params) {
  if (!params.Sources) return Status::Ok();
  if (auto changed = params.Sources->FirstChanged()) {
    return Errorf("원고 파일이 표지를 만드는 동안 바뀌었습니다: %s", {*changed});
  }
  return Status::Ok();
}

}  // namespace quarvel
