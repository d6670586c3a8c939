/*
 * Keeps pictures in a recency list with a hash index into it, and optionally as one file per key.
 * Get tries memory, then the folder, and lifts what it finds there into memory; Put writes both.
 * Memory and folder have separate locks and budgets, so file work never holds up a memory lookup.
 * The folder's size is a running count, which trimFolder replaces with a fresh one from the
 * directory.
 */
#include "render/picture_cache.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/encoding.h"
#include "core/files.h"
#include "core/paths.h"

namespace quarvel {

namespace {

// Picture files begin with this line, the pixel size and the format, so a
// picture is known without decoding it.
constexpr char kMagic[] = "QRVPIC1";

// A picture file larger than this is not one the cache wrote.
constexpr uint64_t kPictureFileLimit = 256ULL << 20;

}  // namespace

PictureCache::PictureCache(size_t memoryBudget, std::string folder, uint64_t diskBudget)
    : memoryBudget_(memoryBudget), folder_(std::move(folder)), diskBudget_(diskBudget) {
  // An empty folder name turns the file half off; Get and PutInFolder test for it too.
  if (folder_.empty()) return;
  std::lock_guard<std::mutex> lock(folderMu_);
  trimFolder();
}

// Hashing gives a file name of fixed length whatever characters the key holds.
std::string PictureCache::fileFor(const std::string& key) const { return folder_ + "/" + Sha256Hex(key) + ".pic"; }

std::shared_ptr<const Picture> PictureCache::Get(const std::string& key) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      // Splicing moves the node without invalidating iterators, so the index needs no update.
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
  }
  if (folder_.empty()) return nullptr;
  std::shared_ptr<const Picture> picture = fromDisk(key);
  // Only memory is filled: the file isn't rewritten, so reading a picture doesn't make its file
  // newer for trimming.
  if (picture) PutInMemory(key, picture);
  return picture;
}

void PictureCache::Put(const std::string& key, std::shared_ptr<const Picture> picture) {
  if (!picture) return;
  // The file comes first because the next call moves the pointer away.
  PutInFolder(key, *picture);
  PutInMemory(key, std::move(picture));
}

void PictureCache::PutInMemory(const std::string& key, std::shared_ptr<const Picture> picture) {
  if (!picture) return;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = index_.find(key);
  if (it != index_.end()) {
    // An entry being replaced gives its bytes back first, or they would be counted twice.
    bytes_ -= it->second->second->bytes.size();
    order_.erase(it->second);
    index_.erase(it);
  }
  bytes_ += picture->bytes.size();
  order_.emplace_front(key, std::move(picture));
  index_[key] = order_.begin();
  // The newest picture stays even when it alone exceeds the budget. With a budget of 100, adding
  // 50 to an older 60 makes 110, and dropping the 60 leaves 50.
  while (bytes_ > memoryBudget_ && order_.size() > 1) {
    bytes_ -= order_.back().second->bytes.size();
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

size_t PictureCache::memoryBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return bytes_;
}

size_t PictureCache::memoryCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return order_.size();
}

std::shared_ptr<const Picture> PictureCache::fromDisk(const std::string& key) const {
  Result<std::string> text = ReadFileBounded(fileFor(key), kPictureFileLimit);
  if (!text) return nullptr;
  std::istringstream in(*text);
  std::string magic, storedKey;
  int width = 0, height = 0, format = 0;
  // The stored key must equal the one asked for, so a file is trusted by its content, not by its
  // name. The key fills one line, so it must not contain a line break.
  if (!std::getline(in, magic) || magic != kMagic || !std::getline(in, storedKey) || storedKey != key) {
    return nullptr;
  }
  in >> width >> height >> format;
  // Takes the line break after the format, so that tellg stands at the first picture byte.
  in.get();
  if (!in || width < 1 || height < 1 || (format != 0 && format != 1)) return nullptr;
  auto picture = std::make_shared<Picture>();
  picture->width = width;
  picture->height = height;
  picture->format = format == 1 ? PictureFormat::kPng : PictureFormat::kJpeg;
  picture->bytes = text->substr(static_cast<size_t>(in.tellg()));
  if (picture->bytes.empty()) return nullptr;
  return picture;
}

void PictureCache::PutInFolder(const std::string& key, const Picture& picture) const {
  if (folder_.empty()) return;
  // Replaced atomically: a reader never sees half a picture. A cache that
  // cannot be written only costs drawing the page again.
  if (!MakeDirAll(folder_, 0755)) return;
  std::ostringstream out;
  out << kMagic << '\n'
      << key << '\n'
      << picture.width << ' ' << picture.height << ' ' << (picture.format == PictureFormat::kPng ? 1 : 0) << '\n';
  out.write(picture.bytes.data(), static_cast<std::streamsize>(picture.bytes.size()));
  const std::string file = fileFor(key);
  // The old size has to be read before the write replaces the file.
  auto before = StatFile(file);
  const uint64_t replaced = before && before->regular ? before->size : 0;
  if (!WriteFileWhole(file, out.str())) return;
  const uint64_t written = out.str().size();
  std::lock_guard<std::mutex> lock(folderMu_);
  // The min keeps the unsigned count from wrapping below zero. A count of 1000 with a 300 byte
  // file replaced by 200 bytes becomes 900.
  folderBytes_ = folderBytes_ - std::min(folderBytes_, replaced) + written;
  if (folderBytes_ > diskBudget_) trimFolder();
}

// The caller must hold folderMu_, because the count is rewritten here.
void PictureCache::trimFolder() const {
  std::vector<FolderFile> items;
  uint64_t total = 0;
  for (FolderFile& file : FolderFiles(folder_)) {
    const std::string& name = file.name;
    // Files without the .pic ending are neither counted nor removed.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".pic") != 0) continue;
    total += file.facts.size;
    items.push_back(std::move(file));
  }
  folderBytes_ = total;
  if (total <= diskBudget_) return;
  std::sort(items.begin(), items.end(),
            [](const FolderFile& a, const FolderFile& b) { return a.facts.modifiedNs < b.facts.modifiedNs; });
  for (const FolderFile& item : items) {
    // Stopping at three quarters leaves room for further writes before the next directory scan: a
    // budget of 256 MiB trims to 192 MiB or less.
    if (total <= diskBudget_ * 3 / 4) break;
    // A file that can't be removed stays in the total, and the loop goes on to the next oldest.
    if (RemoveFile(folder_ + "/" + item.name)) total -= item.facts.size;
  }
  folderBytes_ = total;
}

std::string DefaultPictureCacheFolder() {
  const std::string cache = UserCacheDir();
  return cache.empty() ? "" : JoinPath(cache, "pages");
}

}  // namespace quarvel
