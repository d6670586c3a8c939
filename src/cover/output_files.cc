#include "cover/output_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/files.h"
#include "core/files_claim.h"
#include "core/format.h"
#include "core/log.h"
#include "core/partial_folders.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "core/sibling_file.h"
#include "core/strings.h"
#include "core/system_error.h"
#include "cover/cover_form.h"

namespace quarvel {

std::string PathExtension(const std::string& path) {
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return "";
  // The last dot may belong to a folder: "/a.b/cover" has no extension.
  if (path.find_first_of("/\\", dot) != std::string::npos) return "";
  return path.substr(dot);
}

std::string PathStem(const std::string& path) {
  return path.substr(0, path.size() - PathExtension(path).size());
}

std::string getDesktopPath() {
  std::string d = DesktopDir();
  return d.empty() ? "." : d;
}

namespace {

// Where the cover's own part of a name's stem begins (the last of the forms'
// openings "_(", "_표지(", "_템플릿(", "_세트", with the form's word before the
// kind; a title may hold them too, but only before it); the stem's end for a
// name of no such form.
size_t CoverTailStart(const std::string& stem) {
  // The opening that ends last; of two that end together ("_표지(" inside
  // "_날개_표지(") the longer.
  size_t start = std::string::npos, end = 0;
  std::vector<std::string> openings{"_(", "_세트"};
  for (const char* kind : {"표지", "템플릿"}) {
    openings.push_back(std::string("_") + kind + "(");
    for (CoverForm form : {CoverForm::Flaps, CoverForm::Case, CoverForm::Jacket}) {
      openings.push_back("_" + CoverFormNameWord(form) + kind + "(");
    }
  }
  for (const std::string& opening : openings) {
    const size_t at = stem.rfind(opening);
    if (at == std::string::npos) continue;
    const size_t atEnd = at + opening.size();
    if (start == std::string::npos || atEnd > end || (atEnd == end && at < start)) {
      start = at;
      end = atEnd;
    }
  }
  return start == std::string::npos ? stem.size() : start;
}

// "<stem>_<n><ext>", fitted to the folder's longest name.
std::string NumberedPath(const std::string& path, long long n) {
  return FitCoverName(Format("%s_%d%s", {PathStem(path), n, PathExtension(path)}));
}

}  // namespace

std::string FitCoverName(const std::string& path) {
  const std::string folder = DirName(path);
  const std::string base = BaseName(path);
  const size_t max = MaxNameBytes(folder);
  if (base.size() <= max) return path;
  const std::string stem = PathStem(base);
  const size_t tailAt = CoverTailStart(stem);
  const std::string tail = stem.substr(tailAt) + PathExtension(base);
  if (tail.size() >= max) return path;  // nothing to cut: the system will say so
  const std::string title = stem.substr(0, tailAt);
  return JoinPath(folder, std::string(CutAtCharacter(title, max - tail.size())) + tail);
}

namespace {

// The output path of `params` for a document of `kind` ("표지", "템플릿").
std::string OutputFileOf(const CoverParams& params, const char* kind) {
  static const CoverPageItem kNoPage{"blank", 0, 0, 0, 0, "None"};
  const CoverPageItem& first = params.CoverPages.empty() ? kNoPage : params.CoverPages.front();
  std::string folder, name;
  if (first.IsEmpty()) {
    folder = getDesktopPath();
    name = "blank";
  } else {
    folder = DirName(first.FilePath);
    name = PathStem(BaseName(first.FilePath));
  }
  if (!params.OutputFolder.empty()) folder = params.OutputFolder;
  // A sheet of another form says so before its kind.
  const std::string cover = CoverFormNameWord(CoverFormOf(params)) + kind;
  std::string file;
  if (params.OutputSetNumber > 0) {
    file = Format("%s_세트%d_%s.pdf", {name, static_cast<long long>(params.OutputSetNumber), cover});
  } else if (params.Thicknesses.size() >= 2) {
    file = Format("%s_%s(%d세트).pdf",
                  {name, cover, static_cast<long long>(params.Thicknesses.size())});
  } else {
    file = Format("%s_(%.0fmm)_%s.pdf", {name, params.Thickness, cover});
  }
  return FitCoverName(JoinPath(folder, file));
}

}  // namespace

std::string coverOutputFile(const CoverParams& params) { return OutputFileOf(params, "표지"); }

std::string templateOutputFile(const CoverParams& params) {
  return OutputFileOf(params, "템플릿");
}

bool spaceFixFileExists(const std::string& path) {
  auto facts = StatFile(path);
  return facts && !facts->directory;
}

std::string spaceFixUniquePath(const std::string& path) {
  if (!spaceFixFileExists(path)) return path;
  for (long long n = 1;; ++n) {
    std::string candidate = NumberedPath(path, n);
    if (!spaceFixFileExists(candidate)) return candidate;
  }
}

Result<std::string> moveToFreeName(const std::string& from, const std::string& wanted,
                                   const CoverFileMover& move) {
  for (long long n = 0;; ++n) {
    const std::string candidate = n == 0 ? wanted : NumberedPath(wanted, n);
    if (spaceFixFileExists(candidate)) continue;
    auto claim = NameClaim::Take(candidate);
    if (!claim) return claim.error();
    // Claimed, and not taken by a call that finished just now.
    if (!*claim || spaceFixFileExists(candidate)) continue;
    if (Status st = move(from, candidate); !st) return st.error();
    return candidate;
  }
}

std::string nextCoverOutputPath(const std::string& path, int i) {
  return spaceFixUniquePath(NumberedPath(path, i));
}

bool isFileInUseError(const Error* error) {
  if (!error) return false;
  for (const Error* e = error; e; e = e->cause()) {
    // Lower case is needed because the system's text is "Text file busy". The causes are searched
    // as well, since a wrapping error may carry the reason only there.
    std::string m = e->message();
    std::transform(m.begin(), m.end(), m.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* fragment :
         {"being used by another process", "text file busy", "resource busy"}) {
      if (m.find(fragment) != std::string::npos) return true;
    }
  }
  return false;
}

Result<std::string> writeCoverFile(const std::string& path, const CoverContent& content,
                                   const CoverFilePlacer& place, const CoverCheck& beforePlacing) {
  auto saveFailed = [](const Error& cause) { return Errorf("표지 파일 저장 실패: %w", {cause}); };
  // What writers that were killed or crashed left here and in the temporary folder.
  const std::string folder = DirName(path);
  (void)SweepDeadPartialFiles(folder);
  (void)SweepUnheldClaims(folder);
  SweepDeadProcessTempDirs();

  // The name is claimed from the first byte until the file is in place: a
  // name another cover is being written under is in use, as a busy file is.
  // Candidate 0 is `path`, 1..20 the numbered alternatives.
  std::optional<NameClaim> claim;
  std::string target;
  int at = -1;
  Error last("");
  auto claimFrom = [&](int from) -> Status {
    claim.reset();
    for (at = from; at <= 20; ++at) {
      target = at == 0 ? path : nextCoverOutputPath(path, at);
      auto taken = NameClaim::Take(target);
      if (!taken) return saveFailed(taken.error());
      if (*taken) {
        claim = std::move(*taken);
        return Status::Ok();
      }
      last = Errorf("다른 표지가 이 이름으로 저장되는 중입니다: %s", {target});
    }
    return Errorf("표지로 만들어질 파일이 열려있습니다!\n%w", {last});
  };
  if (Status s = claimFrom(0); !s) return s.error();

  RememberPartialFolder(folder);  // so that a start clears it if this process is killed
  auto file = SiblingFile::Create(target);
  if (!file) return saveFailed(file.error());
  if (Status s = content(file->fd()); !s) return saveFailed(s.error());
  if (Status s = file->Close(); !s) return saveFailed(s.error());
  if (beforePlacing) {
    if (Status s = beforePlacing(); !s) return s.error();
  }
  auto putAt = [&](const std::string& to) -> Status {
    if (!place) return file->PlaceAt(to);
    Status s = place(file->path(), to);
    if (s) file->Release();
    return s;
  };

  for (;;) {
    Status s = putAt(target);
    if (s.ok()) {
      if (at > 0) {
        LogLine(Format("[CreateCover] 대상 파일이 사용 중이어서 다른 이름으로 저장: %s", {target}));
      }
      return target;
    }
    if (!isFileInUseError(&s.error())) return saveFailed(s.error());
    last = s.error();
    if (Status c = claimFrom(at + 1); !c) return c.error();
  }
}

Result<std::string> writeCoverFileBytes(const std::string& path, std::string_view bytes,
                                        const CoverFilePlacer& place,
                                        const CoverCheck& beforePlacing) {
  return writeCoverFile(
      path,
      [bytes](int fd) mutable -> Status {
        while (!bytes.empty()) {
          ssize_t n = ::write(fd, bytes.data(), bytes.size());
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return SystemError(n < 0 ? errno : ENOSPC);
          bytes.remove_prefix(static_cast<size_t>(n));
        }
        return Status::Ok();
      },
      place, beforePlacing);
}

}  // namespace quarvel
