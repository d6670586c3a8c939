/*
 * Holds files open under the paths they were added by, with the facts noted at that moment, so
 * that later steps can reach the same open file whatever happens to its name. Paths are compared
 * as plain text, so two spellings of one file make two entries.
 */
#include "core/pinned_files.h"

#include <cstdlib>
#include <utility>

namespace quarvel {
Status PinnedFiles::Add(const std::string& path) {
  if (find(path)) return Status::Ok();
  auto fd = OpenRegularFile(path);
  if (!fd) return fd.error();
  // Asked of the open file, not the name, so the facts belong to the file held even if the name
  // has since moved on.
  auto facts = StatOpenFile(fd->get());
  if (!facts) return facts.error();
  held_.push_back(Held{path, std::move(fd.value()), *facts});
  return Status::Ok();
}

const PinnedFiles::Held* PinnedFiles::find(const std::string& path) const {
  for (const Held& h : held_) {
    if (h.path == path) return &h;
  }
  return nullptr;
}

std::string PinnedFiles::ReadPath(const std::string& path) const {
  const Held* h = find(path);
  return h ? OpenFilePath(h->fd.get()) : path;
}

std::string PinnedFiles::Named(std::string text) const {
  std::string prefix = OpenFilePath(0);
  prefix.pop_back();  // the read paths' common start, without the number
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    size_t end = at + prefix.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + prefix.size()) continue;
    // The whole run of digits is taken, so 12 is never mistaken for 1.
    const int fd = std::atoi(text.substr(at + prefix.size(), end - at - prefix.size()).c_str());
    for (const Held& h : held_) {
      if (h.fd.get() != fd) continue;
      text.replace(at, end - at, h.path);
      // Stops on the inserted name's last character; the search resumes after it and never rescans
      // the name.
      at += h.path.size() - 1;
      break;
    }
  }
  return text;
}

int PinnedFiles::OpenFileOf(const std::string& path) const {
  const Held* h = find(path);
  return h ? h->fd.get() : -1;
}

std::optional<std::string> PinnedFiles::FirstChanged() const {
  for (const Held& h : held_) {
    auto now = StatOpenFile(h.fd.get());
    auto named = StatFile(h.path);
    // The first comparison notices a change to the held file, the second a name that now leads to
    // another one. A failed look at either counts as changed.
    if (!now || !named || !SameFileVersion(*now, h.facts) || !SameFileVersion(*named, h.facts)) return h.path;
  }
  return std::nullopt;
}

}  // namespace quarvel
