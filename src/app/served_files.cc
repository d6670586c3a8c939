/*
 * Remembers, for each path text it is given, the real path, device and inode of the file behind
 * it, and compares them again on every lookup. Paths arrive singly, or in bulk from a settings
 * document, where a file must first begin like a PDF. The mutex guards only the map; files are
 * opened and examined outside it.
 */
#include "app/served_files.h"

#include <vector>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/strings.h"

namespace quarvel {

namespace {

// A regular file that begins as a PDF does.
bool looksLikePdf(const std::string& path) {
  auto head = ReadFileRange(TrimSpace(path), 0, 5);
  return head && *head == "%PDF-";
}

void collectFilePaths(const Json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      // A "filePath" that holds an object or array is searched like any other member.
      if (key == "filePath" && value.is_string()) {
        out.push_back(value.get<std::string>());
      } else {
        collectFilePaths(value, out);
      }
    }
  } else if (node.is_array()) {
    for (const Json& value : node) collectFilePaths(value, out);
  }
}

}  // namespace

std::vector<std::string> FilePathsNamedIn(const std::string& documentText) {
  std::vector<std::string> paths;
  // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
  Json doc = Json::parse(documentText, nullptr, false);
  if (!doc.is_discarded()) collectFilePaths(doc, paths);
  return paths;
}

void ServedFiles::AllowFilesNamedIn(const std::string& documentText) {
  for (const std::string& path : FilePathsNamedIn(documentText)) {
    if (path != "None" && !Allowed(path) && looksLikePdf(path)) Allow(path);
  }
}

void ServedFiles::Allow(const std::string& path) {
  Result<std::string> real = ResolvePath(path);
  if (!real) return;
  auto file = OpenForReading(*real, FinalLink::kRefuse);
  if (!file) return;
  // The facts come from the open descriptor, so a rename in between cannot mix two files.
  Result<FileFacts> facts = StatOpenFile(file->get());
  if (!facts || !facts->regular) return;
  std::lock_guard<std::mutex> lock(mu_);
  grants_[path] = Grant{*real, facts->device, facts->inode};
}

std::optional<std::string> ServedFiles::ServedPath(const std::string& path) const {
  Grant grant;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = grants_.find(path);
    if (it == grants_.end()) return std::nullopt;
    // Copied so that the lock is released before the disk is touched.
    grant = it->second;
  }
  auto file = OpenForReading(grant.realPath, FinalLink::kRefuse);
  if (!file) return std::nullopt;
  Result<FileFacts> facts = StatOpenFile(file->get());
  if (!facts || !facts->regular || facts->device != grant.device || facts->inode != grant.inode) {
    return std::nullopt;
  }
  return grant.realPath;
}

}  // namespace quarvel
