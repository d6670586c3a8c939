/*
 * Moves a document's references from files in the run's folder to lasting copies beside the
 * document. One walk over the JSON finds out whether there is anything to do; a second copies each
 * file and rewrites its path in place. What was newly made is recorded on the way, so that a
 * failure here or a later one in the caller can undo exactly that and leave earlier files alone.
 */
#include "services/settings_uploads.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <nlohmann/json.hpp>

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "services/settings_document.h"

namespace quarvel {
namespace {

// Keeps the members in the order the page wrote them.
using OrderedJson = nlohmann::ordered_json;

// The closing slash matters: without it "/tmp/run10/a.pdf" would count as inside "/tmp/run1".
// `folder` must not be empty, which KeepRunFiles sees to. A path with "/../" in it is taken as
// outside, since it may lead out again.
bool IsInside(const std::string& path, const std::string& folder) {
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
         path.find("/../") == std::string::npos;
}

// Calls `visit` with every string that a "filePath" member holds.
template <class Visit>
void EachFilePath(OrderedJson& value, const Visit& visit) {
  if (value.is_array()) {
    for (auto& element : value) EachFilePath(element, visit);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (key == "filePath" && member.is_string()) {
        visit(member);
      } else {
        EachFilePath(member, visit);
      }
    }
  }
}

// Sizes are compared first, so differing files are mostly told apart without reading. Then 1 MiB
// pieces keep memory small: 2.5 MiB takes three rounds. Two empty files are equal. A read error
// counts as different, which costs one more numbered copy but never links wrong content.
bool SameContent(const std::string& a, const std::string& b) {
  auto fa = StatFile(a), fb = StatFile(b);
  if (!fa || !fb || !fa->regular || !fb->regular || fa->size != fb->size) return false;
  constexpr uint64_t kPiece = 1 << 20;
  for (uint64_t at = 0; at < fa->size; at += kPiece) {
    auto pa = ReadFileRange(a, at, kPiece), pb = ReadFileRange(b, at, kPiece);
    if (!pa || !pb || *pa != *pb) return false;
  }
  return true;
}

// "name.pdf", then "name (2).pdf", "name (3).pdf" ...
std::string NumberedName(const std::string& name, int n) {
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
  return Format("%s (%d)%s", {stem, n, ext});
}

// Copies `source` into `folder` under its own name or the first numbered one
// that is free or holds the same content; gives the copy's path.
Result<std::string> CopyInto(const std::string& source, const std::string& folder,
                             std::vector<std::string>& made) {
  const std::string name = BaseName(source);
  for (int n = 1; n <= 1000; ++n) {
    const std::string target = JoinPath(folder, NumberedName(name, n));
    if (FileExists(target)) {
      // A reused file is not put in `made`: it was there before, and undoing this save must not
      // delete it.
      if (SameContent(source, target)) return target;
      continue;
    }
    CopyOptions options;
    options.createNew = true;  // never replaces a file, nor writes through a link
    options.sync = true;
    if (Status copied = CopyFile(source, target, options); !copied) {
      if (FileExists(target)) continue;  // taken meanwhile
      return Errorf("%s: %w", {source, copied.error()});
    }
    made.push_back(target);
    return target;
  }
  return Errorf("%s: 같은 이름의 파일이 너무 많습니다", {JoinPath(folder, name)});
}

}  // namespace

// "Job.qrvx" gives "Job_파일" in the same folder; a name without the extension is used whole.
std::string DocumentFilesFolder(const std::string& documentPath) {
  std::string name = BaseName(documentPath);
  if (HasSettingsExtension(name)) name.resize(name.size() - kSettingsExtension.size());
  return JoinPath(DirName(documentPath), name + "_파일");
}

Result<KeptRunFiles> KeepRunFiles(const std::string& sets, const std::string& runFolder,
                                  const std::string& documentPath) {
  KeptRunFiles kept;
  kept.sets = sets;
  if (runFolder.empty() || sets.empty()) return kept;
  OrderedJson value = OrderedJson::parse(sets, nullptr, false);
  if (value.is_discarded()) return kept;  // the envelope's own check reports it

  bool needed = false;
  // A first pass that only looks: without a run file no folder is made and the text stays byte for
  // byte as it was.
  EachFilePath(value, [&](OrderedJson& p) { needed = needed || IsInside(p.get<std::string>(), runFolder); });
  if (!needed) return kept;

  const std::string folder = DocumentFilesFolder(documentPath);
  // Asked before the folder is made; afterwards a new folder could not be told from an old one,
  // and undoing might remove the user's own.
  const bool existed = IsDirectory(folder);
  if (Status made = MakeDirAll(folder, 0755); !made) return made.error();
  if (!existed) kept.madeFolder = folder;

  std::map<std::string, std::string> copies;  // run file -> its copy
  // True as long as nothing has failed. The walk cannot be broken off, so after an error the
  // visitor returns at once for each remaining path.
  Status failed;
  EachFilePath(value, [&](OrderedJson& p) {
    const std::string path = p.get<std::string>();
    if (!failed || !IsInside(path, runFolder)) return;
    // Several sets may name the same file; it is copied once and they all get the same new path.
    auto found = copies.find(path);
    if (found == copies.end()) {
      auto copy = CopyInto(path, folder, kept.madeFiles);
      if (!copy) {
        failed = copy.error();
        return;
      }
      found = copies.emplace(path, *copy).first;
    }
    p = found->second;
  });
  if (!failed) {
    RemoveKeptRunFiles(kept);
    return Errorf("올린 파일을 설정 문서 옆에 복사하지 못했습니다: %w", {failed.error()});
  }
  // Written compactly, as the document's formatter lays it out again. Bytes that are not UTF-8 are
  // replaced; the default handler would throw.
  kept.sets = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  return kept;
}

// Files go first, because the folder is removed only when empty.
void RemoveKeptRunFiles(const KeptRunFiles& kept) {
  RemoveAllQuietly(kept.madeFiles);
  RemoveEmptyFolderQuietly(kept.madeFolder);
}

}  // namespace quarvel
