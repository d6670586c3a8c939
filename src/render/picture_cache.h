// Finished page pictures by key (file identity, page, width, rotation,
// format) in memory within a byte budget, least recently used dropped first;
// optionally also as files in a cache folder, so that a file opened again in
// a later run shows its pictures without drawing them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "render/picture.h"

namespace quarvel {

class PictureCache {
 public:
  // `folder` "" keeps pictures in memory only. The folder's files are kept
  // within `diskBudget` bytes (oldest removed first when a run starts).
  explicit PictureCache(size_t memoryBudget, std::string folder = "", uint64_t diskBudget = 256ull << 20);

  std::shared_ptr<const Picture> Get(const std::string& key);
  // Keeps a picture in memory and in the folder.
  void Put(const std::string& key, std::shared_ptr<const Picture> picture);
  // The two halves of Put, so that a picture can be handed out between them:
  // once in memory, a second asker gets it; the file is written after.
  void PutInMemory(const std::string& key, std::shared_ptr<const Picture> picture);
  void PutInFolder(const std::string& key, const Picture& picture) const;

  size_t memoryBytes() const;
  size_t memoryCount() const;

 private:
  std::shared_ptr<const Picture> fromDisk(const std::string& key) const;
  void trimFolder() const;
  std::string fileFor(const std::string& key) const;

  const size_t memoryBudget_;
  const std::string folder_;
  const uint64_t diskBudget_;
  mutable std::mutex mu_;
  using Entry = std::pair<std::string, std::shared_ptr<const Picture>>;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  size_t bytes_ = 0;
};

// The user's cache folder for page pictures ($XDG_CACHE_HOME/quarvel/pages,
// else ~/.cache/quarvel/pages).
std::string DefaultPictureCacheFolder();

}  // namespace quarvel
