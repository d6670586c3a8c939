#include "app/served_files.h"

#include <cstdlib>
#include <vector>

#include "core/files.h"
#include "core/json_fields.h"
#include "core/strings.h"

namespace quarvel {

namespace {

ServedFiles::Reply text(int status, const std::string& message) {
  return {status, "text/plain; charset=utf-8", message + "\n"};
}

// A whole decimal number without sign or other characters.
bool parseOffset(const std::string& s, uint64_t& out) {
  if (s.empty() || s.size() > 19) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  out = std::strtoull(s.c_str(), nullptr, 10);
  return true;
}

// Size of a regular file (the path trimmed as the page operations read it).
bool regularFileSize(const std::string& path, uint64_t& size) {
  auto facts = StatFile(TrimSpace(path));
  if (!facts || !facts->regular) return false;
  size = facts->size;
  return true;
}

// A regular file that begins as a PDF does.
bool looksLikePdf(const std::string& path) {
  auto head = ReadFileRange(TrimSpace(path), 0, 5);
  return head && *head == "%PDF-";
}

void collectFilePaths(const Json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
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

void ServedFiles::AllowFilesNamedIn(const std::string& documentText) {
  Json doc = Json::parse(documentText, nullptr, false);
  if (doc.is_discarded()) return;
  std::vector<std::string> paths;
  collectFilePaths(doc, paths);
  for (const std::string& path : paths) {
    if (path != "None" && !Allowed(path) && looksLikePdf(path)) Allow(path);
  }
}

void ServedFiles::Allow(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  paths_.insert(path);
}

bool ServedFiles::Allowed(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mu_);
  return paths_.count(path) > 0;
}

ServedFiles::Reply ServedFiles::Size(const std::string& path) const {
  if (!Allowed(path)) return text(403, "not served");
  uint64_t size = 0;
  if (!regularFileSize(path, size)) return text(404, "cannot read");
  return {200, "application/json; charset=utf-8", Json{{"size", size}}.dump()};
}

ServedFiles::Reply ServedFiles::Bytes(const std::string& path, const std::string& startText,
                                      const std::string& endText) const {
  if (!Allowed(path)) return text(403, "not served");
  uint64_t start = 0, end = 0, size = 0;
  if (!parseOffset(startText, start) || !parseOffset(endText, end) || end < start ||
      end - start > kMaxRangeBytes) {
    return text(400, "bad range");
  }
  if (!regularFileSize(path, size)) return text(404, "cannot read");
  if (end > size) end = size;
  if (start > end) start = end;
  auto body = ReadFileRange(TrimSpace(path), start, end - start);
  if (!body || body->size() != end - start) return text(404, "cannot read");
  return {200, "application/octet-stream", std::move(*body)};
}

}  // namespace quarvel
