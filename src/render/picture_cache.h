// Finished page pictures by key (file identity, page, width, rotation,
// format) in memory within a byte budget, least recently used dropped first;
// optionally also as files in a cache folder, so that a file opened again in
// a later run shows its pictures without drawing them. The folder keeps its
// budget all the time: its size is counted from the start of a run and with
// every file written, and once past the budget the least recently written
// files go until a quarter of the budget is free (other runs' files
// counted too).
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
  // within `diskBudget` bytes (oldest removed first, when a run starts and
  // whenever a written file takes the folder past it).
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
  // Counts the folder's pictures and, past the budget, removes the oldest.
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
  mutable std::mutex folderMu_;
  mutable uint64_t folderBytes_ = 0;  // the folder's pictures, as counted
};

// The user's cache folder for page pictures ($XDG_CACHE_HOME/quarvel/pages,
// else ~/.cache/quarvel/pages).
std::string DefaultPictureCacheFolder();

}  // namespace quarvel
