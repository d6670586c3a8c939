/*
 * Chooses the name of a finished cover and puts the file there. The document is written once into
 * a hidden sibling, closed, and then moved to its target. When the target is held open, the same
 * finished sibling is offered to numbered names, so the content is never produced again. Error
 * texts decide whether another name is worth trying, which ties the retry to the wording of system
 * messages.
 */
#include "cover/output_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/sibling_file.h"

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

// CoverPages must not be empty, since front() on an empty vector is undefined.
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
  // The set number is tested first, so it decides the name even when the request also lists
  // several thicknesses.
  if (params.OutputSetNumber > 0) {
    file = Format("%s_세트%d_표지.pdf", {name, static_cast<long long>(params.OutputSetNumber)});
  } else if (params.Thicknesses.size() >= 2) {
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

// With "a.pdf" and "a_1.pdf" present the result is "a_2.pdf".
std::string spaceFixUniquePath(const std::string& path) {
  if (!spaceFixFileExists(path)) return path;
  std::string stem = PathStem(path), ext = PathExtension(path);
  for (long long n = 1;; ++n) {
    std::string candidate = Format("%s_%d%s", {stem, n, ext});
    if (!spaceFixFileExists(candidate)) return candidate;
  }
}

// An alternative that is taken gets a second number: for i = 3 with "a_3.pdf" present the result
// is "a_3_1.pdf".
std::string nextCoverOutputPath(const std::string& path, int i) {
  return spaceFixUniquePath(Format("%s_%d%s", {PathStem(path), i, PathExtension(path)}));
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
                                   const CoverFilePlacer& place) {
  auto saveFailed = [](const Error& cause) { return Errorf("표지 파일 저장 실패: %w", {cause}); };
  auto file = SiblingFile::Create(path);
  if (!file) return saveFailed(file.error());
  if (Status s = content(file->fd()); !s) return saveFailed(s.error());
  // Closing comes before placing because some write errors show up only at close, and the earlier
  // file must not be replaced by then.
  if (Status s = file->Close(); !s) return saveFailed(s.error());
  auto putAt = [&](const std::string& to) -> Status {
    if (!place) return file->PlaceAt(to);
    Status s = place(file->path(), to);
    // PlaceAt releases the sibling itself; a custom placer does not, so without this the
    // destructor would still try to remove the old path.
    if (s) file->Release();
    return s;
  };

  Status s = putAt(path);
  if (s.ok()) return path;
  // Only a busy target leads to other names; any other failure ends the call, and the sibling goes
  // with `file`.
  if (!isFileInUseError(&s.error())) return saveFailed(s.error());
  Error last = s.error();
  for (int i = 1; i <= 20; ++i) {
    std::string candidate = nextCoverOutputPath(path, i);
    Status c = putAt(candidate);
    if (c.ok()) {
      LogLine(Format("[CreateCover] 대상 파일이 사용 중이어서 다른 이름으로 저장: %s", {candidate}));
      return candidate;
    }
    if (!isFileInUseError(&c.error())) return saveFailed(c.error());
    last = c.error();
  }
  return Errorf("표지로 만들어질 파일이 열려있습니다!\n%w", {last});
}

Result<std::string> writeCoverFileBytes(const std::string& path, std::string_view bytes,
                                        const CoverFilePlacer& place) {
  return writeCoverFile(
      path,
      [bytes](int fd) mutable -> Status {
        while (!bytes.empty()) {
          ssize_t n = ::write(fd, bytes.data(), bytes.size());
          if (n < 0 && errno == EINTR) continue;
          // A write that returns 0 is reported as a full disk, as repeating it could loop forever.
          // A short write just moves the view on to the remaining bytes.
          if (n <= 0) return Error(std::strerror(n < 0 ? errno : ENOSPC));
          bytes.remove_prefix(static_cast<size_t>(n));
        }
        return Status::Ok();
      },
      place);
}

}  // namespace quarvel
