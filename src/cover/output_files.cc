#include "cover/output_files.h"

#include <algorithm>
#include <cctype>

#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/paths.h"

namespace quarvel {

std::string PathExtension(const std::string& path) {
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return "";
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

std::string coverOutputFile(const CoverParams& params) {
  const CoverPageItem& first = params.CoverPages.front();
  std::string folder, name;
  if (first.IsEmpty()) {
    folder = getDesktopPath();
    name = "blank";
  } else {
    folder = DirName(first.FilePath);
    name = PathStem(BaseName(first.FilePath));
  }
  std::string file;
  if (params.Thicknesses.size() >= 2) {
    file = Format("%s_표지(%d세트).pdf",
                  {name, static_cast<long long>(params.Thicknesses.size())});
  } else {
    file = Format("%s_(%.0fmm)_표지.pdf", {name, params.Thickness});
  }
  return JoinPath(folder, file);
}

bool spaceFixFileExists(const std::string& path) {
  auto facts = StatFile(path);
  return facts && !facts->directory;
}

std::string spaceFixUniquePath(const std::string& path) {
  if (!spaceFixFileExists(path)) return path;
  std::string stem = PathStem(path), ext = PathExtension(path);
  for (long long n = 1;; ++n) {
    std::string candidate = Format("%s_%d%s", {stem, n, ext});
    if (!spaceFixFileExists(candidate)) return candidate;
  }
}

std::string nextCoverOutputPath(const std::string& path, int i) {
  return spaceFixUniquePath(Format("%s_%d%s", {PathStem(path), i, PathExtension(path)}));
}

bool isFileInUseError(const Error* error) {
  if (!error) return false;
  for (const Error* e = error; e; e = e->cause()) {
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

Result<std::string> writeCoverFileBytes(const std::string& path, std::string_view bytes,
                                        const CoverFileWriter& write) {
  CoverFileWriter writer = write ? write : [](const std::string& p, std::string_view b) {
    return WriteFileWhole(p, b);
  };
  Status s = writer(path, bytes);
  if (s.ok()) return path;
  if (!isFileInUseError(&s.error())) return Errorf("표지 파일 저장 실패: %w", {s.error()});
  Error last = s.error();
  for (int i = 1; i <= 20; ++i) {
    std::string candidate = nextCoverOutputPath(path, i);
    Status c = writer(candidate, bytes);
    if (c.ok()) {
      LogLine(Format("[CreateCover] 대상 파일이 사용 중이어서 다른 이름으로 저장: %s", {candidate}));
      return candidate;
    }
    if (!isFileInUseError(&c.error())) return Errorf("표지 파일 저장 실패: %w", {c.error()});
    last = c.error();
  }
  return Errorf("표지로 만들어질 파일이 열려있습니다!\n%w", {last});
}

}  // namespace quarvel
