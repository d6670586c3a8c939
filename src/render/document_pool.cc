/*
 * Lends out poppler documents and takes them back into one idle list guarded by a mutex. Open
 * identifies the file through its descriptor, searches the list and falls back to poppler; a
 * lease's destructor calls giveBack, which files the document at the front and trims the back. A
 * document is either in the list or held by one lease, so its reference is released once. A lease
 * keeps a plain pointer to its pool, so the pool must outlive it.
 */
#include "render/document_pool.h"

#include <vector>

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

namespace {

// Drops the references the list held. Open, giveBack and Forget call it after unlocking, so other
// threads do not wait while documents are freed.
void closeAll(const std::vector<PopplerDocument*>& documents) {
  for (PopplerDocument* d : documents) g_object_unref(d);
}

}  // namespace

DocumentPool::~DocumentPool() {
  for (Idle& i : idle_) g_object_unref(i.document);
}

DocumentPool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), path_(std::move(other.path_)), identity_(other.identity_), document_(other.document_) {
  // Otherwise the moved-from lease would give the same document back a second time.
  other.document_ = nullptr;
}

DocumentPool::Lease::~Lease() {
  if (document_) pool_->giveBack(path_, identity_, document_);
}

Result<DocumentPool::Lease> DocumentPool::Open(const std::string& path) {
  // The identity is read from the opened file itself, so that what is drawn
  // and what it is filed under are the same file.
  // Non-blocking: a FIFO is refused as not a regular file instead of waiting.
  Result<UniqueFd> fd = OpenForReading(path);
  if (!fd) return Errorf("파일을 열 수 없습니다: %s", {fd.error().message()});
  Result<FileIdentity> identity = IdentifyOpenFile(fd->get());
  if (!identity) return identity.error();
  std::vector<PopplerDocument*> stale;
  PopplerDocument* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // One pass sorts the path's entries: the first with the current identity is taken, further
    // matches stay idle for other leases, and those with another identity are stale.
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (it->path != path) {
        ++it;
      } else if (it->identity == *identity && !found) {
        found = it->document;
        it = idle_.erase(it);
      } else if (it->identity != *identity) {
        stale.push_back(it->document);
        it = idle_.erase(it);
      } else {
        ++it;
      }
    }
  }
  closeAll(stale);
  if (found) return Lease(this, path, *identity, found);
  // Back to blocking reads for poppler; it owns the descriptor from here on.
  Status blocking = SetBlocking(fd->get());
  if (!blocking) return Errorf("파일을 열 수 없습니다: %s", {blocking.error().message()});
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_fd(fd->Release(), nullptr, &error);
  if (!document) {
    // The message is formatted before g_error_free releases the text it comes from.
    Error e = Errorf("PDF를 열 수 없습니다: %s", {error ? error->message : "?"});
    if (error) g_error_free(error);
    return e;
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++opened_;
  }
  return Lease(this, path, *identity, document);
}

// Files the document under the identity read when it was opened, so a change made during the lease
// is noticed by the next Open.
void DocumentPool::giveBack(const std::string& path, const FileIdentity& identity, PopplerDocument* document) {
  std::vector<PopplerDocument*> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    idle_.push_front(Idle{path, identity, document});
    // With a limit of 0 even the document just added is dropped.
    while (idle_.size() > maxIdle_) {
      dropped.push_back(idle_.back().document);
      idle_.pop_back();
    }
  }
  closeAll(dropped);
}

// A document on lease is not in the list: it is left alone and becomes idle when its lease ends.
void DocumentPool::Forget(const std::string& path) {
  std::vector<PopplerDocument*> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (it->path == path) {
        dropped.push_back(it->document);
        it = idle_.erase(it);
      } else {
        ++it;
      }
    }
  }
  closeAll(dropped);
}

size_t DocumentPool::idleCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return idle_.size();
}

uint64_t DocumentPool::openedCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return opened_;
}

}  // namespace quarvel
