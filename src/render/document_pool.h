// Open poppler documents kept for the next picture of the same file. A
// document is used by one drawing at a time (poppler documents are not drawn
// from two threads at once): a lease takes an idle copy of the file or opens
// a new one, and gives it back when it ends. Idle copies are kept per path
// and file identity, least recently used dropped first beyond a limit; a file
// changed on disk is opened anew, never read with the old one's offsets.
#pragma once

#include <poppler.h>

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "core/error.h"
#include "render/file_identity.h"

namespace quarvel {

class DocumentPool {
 public:
  explicit DocumentPool(size_t maxIdle = 4) : maxIdle_(maxIdle) {}
  ~DocumentPool();
  DocumentPool(const DocumentPool&) = delete;
  DocumentPool& operator=(const DocumentPool&) = delete;

  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease();
    PopplerDocument* document() const { return document_; }
    // The identity of the file as it was opened.
    const FileIdentity& identity() const { return identity_; }

   private:
    friend class DocumentPool;
    Lease(DocumentPool* pool, std::string path, FileIdentity identity, PopplerDocument* document)
        : pool_(pool), path_(std::move(path)), identity_(identity), document_(document) {}
    DocumentPool* pool_;
    std::string path_;
    FileIdentity identity_;
    PopplerDocument* document_;
  };

  // The document of the file now at `path`.
  Result<Lease> Open(const std::string& path);

  // Closes the idle documents of a file.
  void Forget(const std::string& path);

  size_t idleCount() const;
  // Documents opened from files so far (for tests).
  uint64_t openedCount() const;

 private:
  struct Idle {
    std::string path;
    FileIdentity identity;
    PopplerDocument* document;
  };
  void giveBack(const std::string& path, const FileIdentity& identity, PopplerDocument* document);

  const size_t maxIdle_;
  mutable std::mutex mu_;
  std::list<Idle> idle_;  // most recently used first
  uint64_t opened_ = 0;
};

}  // namespace quarvel
