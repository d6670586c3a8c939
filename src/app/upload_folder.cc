/*
 * Stores uploaded bodies in a private temporary directory and deletes them at the end. Open makes
 * the directory, Receive gives each upload a numbered subfolder and answers with a status and
 * JSON, and Close removes everything. An empty dir_ means not open, and Receive then answers 503.
 * The mutex covers the directory name, the counter and the entry list, but not the slow reading of
 * a body.
 */
#include "app/upload_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files.h"
#include "core/format.h"
#include "core/json_fields.h"
#include "core/paths.h"

namespace quarvel {

namespace {

UploadFolder::Answer failure(int status, const std::string& message) {
  // The replace handler matters because dump otherwise throws on text that is not valid UTF-8.
  return {status, Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

bool writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    // A write may take only part of the data, so the loop moves on by what was accepted.
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string UploadFileName(std::string_view given) {
  // Both separators count, so "C:\docs\a.pdf" gives "a.pdf", while "docs/" leaves an empty name
  // and is refused.
  size_t cut = given.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? given : given.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
      name.find('\0') != std::string_view::npos) {
    return "";
  }
  return std::string(name);
}

UploadFolder::UploadFolder(uint64_t maxBytes) : maxBytes_(maxBytes) {}

UploadFolder::~UploadFolder() { Close(); }

Status UploadFolder::Open() {
  auto tmp = UserTempDir();
  if (!tmp) return Errorf("올린 파일을 둘 폴더를 만들지 못했습니다: %w", {tmp.error()});
  std::string pattern = JoinPath(*tmp, "quarvel_upload_XXXXXX");
  // mkdtemp replaces the X's in place, so pattern then holds the real directory name.
  if (!::mkdtemp(pattern.data())) {
    return Errorf("올린 파일을 둘 폴더를 만들지 못했습니다: %w", {Error(std::strerror(errno))});
  }
  std::lock_guard<std::mutex> lock(mu_);
  dir_ = pattern;
  return Status::Ok();
}

UploadFolder::Answer UploadFolder::Receive(const std::string& given, const BodyReader& read) {
  const std::string name = UploadFileName(given);
  if (name.empty()) return failure(400, "올린 파일의 이름이 잘못되었습니다");
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (dir_.empty()) return failure(503, "파일을 받을 수 없습니다");
    // A folder per upload lets two files of the same name coexist with their names unchanged.
    folder = JoinPath(dir_, std::to_string(nextEntry_++));
    if (::mkdir(folder.c_str(), 0700) != 0) {
      return failure(500, Format("올린 파일을 저장하지 못했습니다: %s", {std::strerror(errno)}));
    }
    entries_.push_back(folder);
  }
  const std::string path = JoinPath(folder, name);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    return failure(500, Format("올린 파일을 저장하지 못했습니다: %s", {std::strerror(errno)}));
  }
  uint64_t received = 0;
  bool tooLarge = false, writeFailed = false;
  const bool whole = read([&](const char* data, size_t length) {
    // Counted before writing, so the piece that crosses the limit is not stored; exactly maxBytes_
    // bytes still pass.
    received += length;
    if (received > maxBytes_) {
      tooLarge = true;
      return false;
    }
    if (!writeAll(fd.get(), data, length)) {
      writeFailed = true;
      return false;
    }
    return true;
  });
  // Closing can report a delayed write error, so its result decides success too.
  const bool closed = fd.Close();
  if (tooLarge || writeFailed || !whole || !closed) {
    RemoveQuietly(path);
    // Tested before the incomplete-body answer, because stopping the reader from the callback can
    // also make the read count as unfinished.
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
  for (const std::string& folder : entries_) {
    // Only what this folder made lives in it: one file per entry.
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") ::unlinkat(dirfd(d), n.c_str(), 0);
      }
      ::closedir(d);
    }
    ::rmdir(folder.c_str());
  }
  entries_.clear();
  ::rmdir(dir_.c_str());
  // Makes a second Close, such as the destructor's, do nothing.
  dir_.clear();
}

}  // namespace quarvel
