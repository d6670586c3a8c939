/*
 * Keeps uploaded bodies on disk for one run and answers each with a status and a JSON body. Open
 * creates the folder, Receive then adds a numbered subfolder with one file for each upload, and
 * Close deletes them and turns Receive back to 503. The three share the folder path and the list
 * of subfolders under a mutex; the body itself is written without holding it, so a slow upload
 * does not hold up the others.
 */
#include "hosts/upload_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/json_fields.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "core/strings.h"

namespace quarvel {

namespace {

UploadFolder::Answer failure(int status, const std::string& message) {
  // The replace handler substitutes bytes that are not UTF-8, where the default handler would
  // throw.
  return {status, Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

std::string UploadFileName(std::string_view given) {
  size_t cut = given.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? given : given.substr(cut + 1);
  // The UTF-8 test covers the whole given text, not only the kept part. "docs\a.pdf" gives
  // "a.pdf", "docs/" gives "".
  if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
      name.find('\0') != std::string_view::npos || !IsValidUtf8(given)) {
    return "";
  }
  return std::string(name);
}

UploadFolder::UploadFolder(uint64_t maxBytes) : maxBytes_(maxBytes) {}

UploadFolder::~UploadFolder() { Close(); }

Status UploadFolder::Open() {
  // In the process's own folder: what a host that was killed received goes
  // with that folder at the next start.
  auto tmp = ProcessTempDir();
  if (!tmp) return Errorf("올린 파일을 둘 폴더를 만들지 못했습니다: %w", {tmp.error()});
  auto made = CreateUniqueFolder(*tmp, "quarvel_upload_");
  if (!made) return Errorf("올린 파일을 둘 폴더를 만들지 못했습니다: %w", {made.error()});
  std::lock_guard<std::mutex> lock(mu_);
  dir_ = *made;
  return Status::Ok();
}

UploadFolder::Answer UploadFolder::Receive(const std::string& given, const BodyReader& read) {
  const std::string name = UploadFileName(given);
  if (name.empty()) return failure(400, "올린 파일의 이름이 잘못되었습니다");
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (dir_.empty()) return failure(503, "파일을 받을 수 없습니다");
    folder = JoinPath(dir_, std::to_string(nextEntry_++));
    if (Status made = MakeDirAll(folder, 0700); !made) {
      return failure(500, Format("올린 파일을 저장하지 못했습니다: %v", {made.error()}));
    }
    // Listed before the file is opened, so Close also removes the subfolder of an upload that
    // failed.
    entries_.push_back(folder);
  }
  const std::string path = JoinPath(folder, name);
  auto file = OpenForWriting(path, WriteMode::kCreateNew, 0600);
  if (!file) return failure(500, Format("올린 파일을 저장하지 못했습니다: %v", {file.error()}));
  uint64_t received = 0;
  bool tooLarge = false, writeFailed = false;
  const bool whole = read([&](const char* data, size_t length) {
    received += length;
    if (received > maxBytes_) {
      tooLarge = true;
      return false;
    }
    if (std::fwrite(data, 1, length, file->get()) != length) {
      writeFailed = true;
      return false;
    }
    return true;
  });
  // Buffered bytes may be written only here, so a failed close counts as a failed save.
  const bool closed = CloseFile(std::move(*file)).ok();
  if (tooLarge || writeFailed || !whole || !closed) {
    RemoveQuietly(path);
    // Tested first: stopping the sink also makes the reader return false, which would otherwise
    // end as the 400 below.
    if (tooLarge) return failure(413, "올린 파일이 너무 큽니다 (2 GB까지)");
    if (whole && !writeFailed && !closed) return failure(500, "올린 파일을 저장하지 못했습니다");
    if (writeFailed) return failure(500, "올린 파일을 저장하지 못했습니다");
    return failure(400, "올린 파일을 끝까지 받지 못했습니다");
  }
  return {200, Json{{"path", path}}.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

void UploadFolder::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  if (dir_.empty()) return;
  // Only what this folder made lives in it: one file in each entry.
  for (const std::string& folder : entries_) {
    for (const std::string& name : FolderEntries(folder)) RemoveQuietly(JoinPath(folder, name));
    RemoveEmptyFolderQuietly(folder);
  }
  entries_.clear();
  RemoveEmptyFolderQuietly(dir_);
  dir_.clear();
}

}  // namespace quarvel
