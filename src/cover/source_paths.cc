/*
 * Checks that the source files a request names can be found, and moves a finished cover to the
 * folder where it belongs. The check walks the request's page items and stops at the first one
 * that fails. Both relocation functions work out a target path and leave the move to
 * moveToFreeName with spaceFixMoveFile. When they have nothing to do or the move fails, they
 * return the path they were given.
 */
#include "cover/source_paths.h"

#include <optional>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "cover/cover_set.h"
#include "cover/output_files.h"

namespace quarvel {
bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  if (a == b) return true;
  icu::UnicodeString ua = icu::UnicodeString::fromUTF8(a);
  icu::UnicodeString ub = icu::UnicodeString::fromUTF8(b);
  ua.foldCase(U_FOLD_CASE_DEFAULT);
  ub.foldCase(U_FOLD_CASE_DEFAULT);
  return ua == ub;
}

Result<std::string> ensurePdfPathUsable(const std::string& path) {
  std::string p = TrimSpace(path);
  if (p.empty() || p == "None") return p;
  if (spaceFixFileExists(p)) return p;
  return Errorf(ErrorKind::kNotFound, "파일을 찾을 수 없습니다: %s", {p});
}

Result<CoverParams> fixCoverParamsPaths(const CoverParams& params) {
  // Only the pages a cover draws: an empty item's file is never read.
  std::optional<Error> failure;
  ForEachPageItem(params, [&](const CoverPageItem& item) {
    // The walk itself goes on to the last item, so this test skips the rest after a failure and
    // keeps the first error.
    if (failure || item.IsEmpty()) return;
    auto checked = ensurePdfPathUsable(item.FilePath);
    if (!checked) failure = checked.error();
  });
  if (failure) return *failure;
  return params;
}

Status spaceFixCopyFile(const std::string& source, const std::string& destination) {
  return CopyFile(source, destination, CopyOptions{false, 0666, /*sync=*/true});
}

std::string keepCoverOutOfTransientFolder(const std::string& written,
                                          const std::string& transientFolder) {
  if (written.empty() || transientFolder.empty()) return written;
  std::string inside = transientFolder;
  // The closing slash makes the prefix test match whole folder names: "/tmp/up" must not claim
  // "/tmp/upload/a.pdf".
  if (inside.back() != '/') inside += '/';
  if (written.compare(0, inside.size(), inside) != 0) return written;
  auto moved =
      moveToFreeName(written, JoinPath(getDesktopPath(), BaseName(written)), spaceFixMoveFile);
  return moved ? *moved : written;
}

Status spaceFixMoveFile(const std::string& source, const std::string& destination) {
  // A partial copy is not a cover; the original then stays where it was.
  return MoveFile(source, destination);
}

std::string restoreCoverOutputLocation(const std::string& written,
                                       const std::vector<spaceFixPair>& fixes,
                                       const CoverParams& params) {
  if (written.empty() || fixes.empty() || CompleteSets(params) == 0) return written;
  // The cover is named after the first set's front (coverOutputFile).
  const CoverPageItem& front = SetItem(params, 0, Slot::Front);
  if (front.IsEmpty()) return written;
  const std::string first = front.FilePath;

  std::string cur = first;
  bool substituted = false;
  // A substitute may itself stand for another substitute, so each round follows one link back
  // towards the original. Limiting the rounds to the number of fixes ends the walk even when the
  // entries form a circle.
  for (size_t round = 0; round < fixes.size(); ++round) {
    const spaceFixPair* found = nullptr;
    for (const spaceFixPair& f : fixes) {
      if (SamePathIgnoringCase(f.Fixed, cur)) {
        found = &f;
        break;
      }
    }
    // An entry without an original, or one that names the same path again, leads no further.
    if (!found || found->Original.empty() || SamePathIgnoringCase(found->Original, cur)) break;
    cur = found->Original;
    substituted = true;
  }
  if (!substituted) return written;

  std::string name = BaseName(written);
  std::string tmpStem = PathStem(BaseName(first));
  std::string origStem = PathStem(BaseName(cur));
  // Only the first occurrence of the substitute's stem is replaced: with stems "tmp1" and "book",
  // "tmp1_x.pdf" becomes "book_x.pdf". A name that does not contain the stem is kept.
  if (!tmpStem.empty()) {
    auto at = name.find(tmpStem);
    if (at != std::string::npos) name.replace(at, tmpStem.size(), origStem);
  }
  const std::string folder = params.OutputFolder.empty() ? DirName(cur) : params.OutputFolder;
  auto moved = moveToFreeName(written, FitCoverName(JoinPath(folder, name)), spaceFixMoveFile);
  return moved ? *moved : written;
}

}  // namespace quarvel
