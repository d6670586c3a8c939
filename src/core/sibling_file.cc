#include "core/sibling_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "core/files_claim.h"
#include "core/files_registry.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "core/system_error.h"

namespace quarvel {
namespace {

Error OsError(int err = errno) { return SystemError(err); }

}  // namespace

Result<SiblingFile> SiblingFile::Create(const std::string& finalPath) {
  std::string tmpl = PartialFilePattern(DirName(finalPath));
  int raw = -1;
  int err = 0;
  CreateTracked(tmpl, [&] {
    raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    err = errno;
    return raw >= 0;
  });
  if (raw < 0) return OsError(err);
  SiblingFile file(tmpl, UniqueFd(raw));
  MarkBeingWritten(file.fd());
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
  // A regular file already there is swapped with the new one, which is then
  // removed under the hidden name, rather than renamed over. ext4 writes out
  // the whole of a file renamed over another inside the rename, which for a
  // cover of a few hundred megabytes takes a third as long as making it; the
  // swap is as atomic (readers see the earlier file or the new one, never
  // none). Where swapping is not supported, it is a plain rename.
  struct stat st {};
  if (::lstat(destination.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(path_.c_str());  // the earlier file
    Release();
    return Status::Ok();
  }
  if (::rename(path_.c_str(), destination.c_str()) != 0) return OsError();
  Release();
  return Status::Ok();
}

void SiblingFile::Release() {
  ForgetLiveFile(path_);
  path_.clear();
}

}  // namespace quarvel
