#include "core/sibling_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files_registry.h"
#include "core/paths.h"

namespace quarvel {
namespace {

Error OsError(int err = errno) { return Error(std::strerror(err)); }

}  // namespace

Result<SiblingFile> SiblingFile::Create(const std::string& finalPath) {
  std::string tmpl = JoinPath(DirName(finalPath), "." + BaseName(finalPath) + ".XXXXXX");
  int raw = -1;
  int err = 0;
  CreateTracked(tmpl, [&] {
    raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    err = errno;
    return raw >= 0;
  });
  if (raw < 0) return OsError(err);
  SiblingFile file(tmpl, UniqueFd(raw));
  if (::fchmod(file.fd(), 0644) != 0) return OsError();
  return file;
}

SiblingFile::SiblingFile(SiblingFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::move(other.fd_)) {
  other.path_.clear();
}

SiblingFile::~SiblingFile() {
  fd_.Close();
  RemoveQuietly(path_);
}

Status SiblingFile::Close() {
  if (!fd_.Close()) return OsError();
  return Status::Ok();
}

Status SiblingFile::PlaceAt(const std::string& destination) {
  if (::rename(path_.c_str(), destination.c_str()) != 0) return OsError();
  Release();
  return Status::Ok();
}

void SiblingFile::Release() {
  ForgetLiveFile(path_);
  path_.clear();
}

}  // namespace quarvel
