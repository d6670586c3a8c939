#include "pdf/isolated_import.h"

#include <stdexcept>

#include "core/files.h"
#include "core/files_registry.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "pdf/decode_limits.h"

namespace quarvel {
namespace {

Result<std::string> ReserveAliasName() {
  auto dir = ProcessTempDir();
  if (!dir) return dir.error();
  return ReserveUniqueName(*dir, "Quarvel-Import-", ".pdf", UniquePart::kDecimal);
}

// Removes a linked alias when the import ends, however it ends.
class AliasGuard {
 public:
  explicit AliasGuard(ImportAlias alias) : alias_(std::move(alias)) {}
  ~AliasGuard() {
    if (alias_.cleanup) alias_.cleanup();
  }
  AliasGuard(const AliasGuard&) = delete;
  AliasGuard& operator=(const AliasGuard&) = delete;
  const std::string& path() const { return alias_.path; }
  // The importer takes over a copy: it is not removed here.
  void HandOver() { alias_.cleanup = nullptr; }

 private:
  ImportAlias alias_;
};

// Makes the link while the live-file register is held, so that a stop of
// the program cannot sweep the reserved name just before the link appears.
Status LinkUnderRegister(const std::string& target, const std::string& link) {
  Status linked;
  CreateTracked(link, [&] {
    linked = LinkFile(target, link);
    return linked.ok();
  });
  return linked;
}

// A link to the importer's copy of the source, when it already has one.
Result<ImportAlias> LinkToHeldCopy(const std::string& copy) {
  auto alias = ReserveAliasName();
  if (!alias) return alias.error();
  Status linked = LinkUnderRegister(copy, *alias);
  if (!linked) {
    RemoveQuietly(*alias);
    return linked.error();
  }
  std::string path = *alias;
  return ImportAlias{path, [path] { RemoveQuietly(path); }, false};
}

}  // namespace

Result<ImportAlias> uniquePDFImportAlias(const std::string& path) {
  auto reserved = ReserveAliasName();
  if (!reserved) return reserved.error();
  std::string alias = *reserved;
  bool copied = false;
  if (!LinkUnderRegister(path, alias)) {
    Status c = CopyFile(path, alias, CopyOptions{/*createNew=*/true, 0666, false});
    if (!c) {
      RemoveQuietly(alias);
      return c.error();
    }
    copied = true;
  }
  return ImportAlias{alias, [alias] { RemoveQuietly(alias); }, copied};
}

pdf::PageTemplate importPageIsolated(pdf::PageImporter& importer, const std::string& path,
                                     int pageNo) {
  pdf::PageTemplate t;
  if (const int pinned = importer.PinnedFileOf(path); pinned >= 0) {
    // A source the job holds open is read through that open file, which no
    // one else can rename or replace: it is the import's alias. (A link to
    // it would also change the file's change time, which tells the job
    // whether the source was touched.)
    try {
      t = importer.Import(OpenFilePath(pinned), pageNo);
    } catch (const pdf::DecodeLimitExceeded&) {
      throw;  // its page is named by the caller
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(importer.PinnedNamed(e.what()));
    }
  } else {
    auto facts = StatFile(path);
    const std::string* held =
        facts ? importer.HeldCopy(pdf::FileKey{facts->device, facts->inode}) : nullptr;
    auto alias = held ? LinkToHeldCopy(*held) : uniquePDFImportAlias(path);
    if (!alias) throw std::runtime_error(alias.error().message());
    const bool copied = alias->copied;
    AliasGuard guard(std::move(alias.value()));
    t = importer.Import(guard.path(), pageNo);
    if (copied && facts) {
      importer.HoldCopy(pdf::FileKey{facts->device, facts->inode}, guard.path());
      guard.HandOver();
    }
  }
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
