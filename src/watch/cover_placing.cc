/*
 * Moves finished covers from a job folder into OUT and records each step on disk, so that a later
 * run can pick up what an earlier one left. One note lists the covers of the whole job, and a
 * ".placed" file beside each cover holds the path it was given. For each cover PlaceCovers trusts
 * that file first, then looks for an existing hard link, and only then chooses a new name.
 */
#include "watch/cover_placing.h"

#include <algorithm>

#include "core/files.h"
#include "core/format.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "cover/output_files.h"

namespace quarvel {
namespace {

constexpr const char* kComposedNote = ".composed.json";
constexpr const char* kPlacedSuffix = ".placed";

// The file in OUT that is the job folder's `cover` (one file, two names), if any.
std::optional<std::string> LinkedInto(const std::string& out, const std::string& cover) {
  auto facts = StatFile(cover);
  if (!facts) return std::nullopt;
  for (const FolderFile& f : FolderFiles(out)) {
    // Hard links to one file share both device and inode, and an inode number is unique only
    // within its device. A different cover that merely has the same name does not match.
    if (f.facts.device == facts->device && f.facts.inode == facts->inode) return JoinPath(out, f.name);
  }
  return std::nullopt;
}

// Links `cover` into OUT under its name, or the first free numbered one.
Result<std::string> LinkIntoFreeName(const std::string& cover, const std::string& out) {
  const std::string wanted = JoinPath(out, BaseName(cover));
  // spaceFixUniquePath proposes a name but does not reserve it, so another process may take it
  // before the link is made. Each attempt asks afresh, and the limit keeps the loop finite.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string to = spaceFixUniquePath(wanted);
    Status st = LinkFile(cover, to);
    if (st) return to;
    if (EntryKindOf(to) != EntryKind::kMissing) continue;  // taken meanwhile
    // A file system without hard links: a rename that replaces nothing.
    Status moved = RenameNoReplace(cover, to);
    if (moved) return to;
    // The target is still free, so the name was not the obstacle and another one would not help.
    if (EntryKindOf(to) == EntryKind::kMissing) return Errorf("표지 파일 저장 실패: %w", {moved.error()});
  }
  return Errorf("표지 파일 저장 실패: %s", {wanted});
}

}  // namespace

std::string JobFolder(const std::string& out, const std::string& claimName) {
  return JoinPath(JoinPath(out, ".quarvel-watch"), claimName);
}

Status NoteComposed(const std::string& jobFolder, const ComposedCovers& covers) {
  Json note{{"covers", covers.names}, {"sheets", covers.sheets}};
  // Synced because the note alone makes a later run skip composing.
  return WriteFileWhole(JoinPath(jobFolder, kComposedNote), note.dump(), /*syncToDisk=*/true);
}

std::optional<ComposedCovers> ReadComposed(const std::string& jobFolder) {
  auto text = ReadFileBounded(JoinPath(jobFolder, kComposedNote), 16 << 20);
  if (!text) return std::nullopt;
  Json note = Json::parse(*text, nullptr, false);
  // A failed parse gives a value that is not an object, and a missing key reads as null through
  // operator[], so both are refused like a wrong type. The caller then composes the job again.
  if (!note.is_object() || !note["covers"].is_array() || !note["sheets"].is_number_unsigned()) {
    return std::nullopt;
  }
  ComposedCovers covers;
  for (const Json& name : note["covers"]) {
    if (!name.is_string()) return std::nullopt;
    covers.names.push_back(name.get<std::string>());
  }
  covers.sheets = note["sheets"].get<size_t>();
  return covers;
}

std::vector<std::string> CompleteCovers(const std::string& jobFolder) {
  std::vector<std::string> names;
  for (const FolderFile& f : FolderFiles(jobFolder)) {
    // Leaves out the notes kept in the same folder: ".composed.json" begins with a dot, and
    // "a.pdf.placed" does not end in ".pdf".
    if (f.name.front() != '.' && PathExtension(f.name) == ".pdf") names.push_back(f.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

Result<std::vector<std::string>> PlaceCovers(const std::string& jobFolder, const std::string& out,
                                             const ComposedCovers& covers) {
  std::vector<std::string> placed;
  for (const std::string& name : covers.names) {
    const std::string cover = JoinPath(jobFolder, name);
    const std::string note = cover + kPlacedSuffix;
    std::string at;
    if (auto noted = ReadFileBounded(note, 1 << 16)) {
      at = *noted;
    } else if (auto linked = LinkedInto(out, cover)) {
      at = *linked;  // linked by a watcher killed before it wrote the note
    } else {
      auto put = LinkIntoFreeName(cover, out);
      if (!put) return put.error();
      at = *put;
    }
    if (Status st = WriteFileWhole(note, at, /*syncToDisk=*/true); !st) {
      return Errorf("표지 파일 저장 실패: %w", {st.error()});
    }
    // Removed only after the note is synced: until then, the shared inode is what lets a later run
    // recognise the cover already linked into OUT.
    RemoveQuietly(cover);
    placed.push_back(at);
  }
  return placed;
}

Status MoveJobFolder(const std::string& from, const std::string& to) {
  // A job that has no folder yet has nothing to move, which counts as success.
  if (EntryKindOf(from) != EntryKind::kFolder) return Status::Ok();
  return RenameNoReplace(from, to);
}

}  // namespace quarvel
