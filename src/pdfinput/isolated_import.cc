#include "pdfinput/isolated_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#include "core/paths.h"

namespace quarvel {
namespace {

Error OsError() { return Error(std::strerror(errno)); }

// Creates a new empty file "Quarvel-Import-<n>.pdf" (never an existing name,
// never through a symbolic link) and gives its path.
Result<std::string> CreateAliasName(const std::string& dir) {
  std::random_device seed;
  std::mt19937_64 rng(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = dir + "/Quarvel-Import-" + std::to_string(rng() % 10000000000ULL) + ".pdf";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (::close(fd) != 0) {
        Error e = OsError();
        ::unlink(path.c_str());
        return e;
      }
      return path;
    }
    if (errno != EEXIST) return OsError();
  }
  return Error("no free import alias name");
}

// Copies `source` into the new file `alias`; the alias is removed on failure.
Status CopyInto(const std::string& source, const std::string& alias) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return OsError();
  int out = ::open(alias.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    Error e = OsError();
    ::close(in);
    return e;
  }
  Status result;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = OsError();
      break;
    }
    if (n == 0) break;
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) break;
      done += w;
    }
    if (done < n) {
      result = OsError();
      break;
    }
  }
  if (::close(out) != 0 && result.ok()) result = OsError();
  ::close(in);
  if (!result.ok()) ::unlink(alias.c_str());
  return result;
}

// Removes the alias when the import ends, however it ends.
class AliasGuard {
 public:
  explicit AliasGuard(ImportAlias alias) : alias_(std::move(alias)) {}
  ~AliasGuard() {
    if (alias_.cleanup) alias_.cleanup();
  }
  AliasGuard(const AliasGuard&) = delete;
  AliasGuard& operator=(const AliasGuard&) = delete;
  const std::string& path() const { return alias_.path; }

 private:
  ImportAlias alias_;
};

}  // namespace

Result<ImportAlias> uniquePDFImportAlias(const std::string& path) {
  auto dir = UserTempDir();
  if (!dir) return dir.error();
  auto name = CreateAliasName(*dir);
  if (!name) return name.error();
  std::string alias = *name;
  if (::unlink(alias.c_str()) != 0) return OsError();
  if (::link(path.c_str(), alias.c_str()) != 0) {
    Status copied = CopyInto(path, alias);
    if (!copied.ok()) return copied.error();
  }
  return ImportAlias{alias, [alias] { ::unlink(alias.c_str()); }};
}

pdf::PageTemplate importPageIsolated(pdf::PageImporter& importer, const std::string& path,
                                     int pageNo) {
  auto alias = uniquePDFImportAlias(path);
  if (!alias) throw std::runtime_error(alias.error().message());
  AliasGuard guard(std::move(alias.value()));
  pdf::PageTemplate t = importer.Import(guard.path(), pageNo);
  if (t.mediaWidth <= 0 || t.mediaHeight <= 0) {
    t.width = t.height = 0;
    return t;
  }
  // The importer resolved the page's rotation (inherited /Rotate, normalised)
  // from the alias, which holds the same bytes as `path`; reading the whole
  // file again for that one number would cost a full parse per page.
  bool turned = t.rotate == 90 || t.rotate == 270;
  t.width = turned ? t.mediaHeight : t.mediaWidth;
  t.height = turned ? t.mediaWidth : t.mediaHeight;
  return t;
}

}  // namespace quarvel
