// The page-picture service: page N of a PDF file drawn at a width in pixels
// (and a quarter-turn rotation) as JPEG or PNG bytes. Finished pictures are
// cached by file identity, page, width, rotation and format; drawings run on
// a pool of worker threads (one per core) over a pool of open documents.
// A request whose asker has gone (its cancel test says so) before a worker
// reaches it is dropped without drawing. A prepared file may have its first
// pages drawn ahead, after every asked picture; asking for one of those
// waits for that drawing instead of starting another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "render/document_pool.h"
#include "render/page_drawing.h"
#include "render/picture.h"
#include "render/picture_cache.h"
#include "render/reduced_pages.h"

namespace quarvel {

struct PictureRequest {
  std::string path;
  PageDrawing drawing;
};

// What the hosts and the operation table use; tests may stand in for it.
class PagePictureSource {
 public:
  virtual ~PagePictureSource() = default;
  // `cancelled` (may be empty) is asked before the drawing starts.
  virtual Result<std::shared_ptr<const Picture>> Draw(const PictureRequest& request,
                                                      std::function<bool()> cancelled = {}) = 0;
  // Readies a file whose pictures will soon be asked for; returns at once.
  virtual void Prepare(const std::string& /*path*/) {}
};

struct PagePicturesOptions {
  int workers = 0;                         // 0: one per core
  size_t memoryBudget = 64u << 20;         // encoded bytes kept in memory
  std::string cacheFolder;                 // "" for none
  size_t idleDocuments = 6;
  // Pages drawn small have their JPEG pictures decoded only as large as
  // they are shown (reduced_pages.h).
  bool reducePictures = true;
  // A prepared file's first `aheadPages` pages are drawn as `ahead` (its page
  // number aside) before anyone asks: what a page list shows first, ready by
  // the time the list has been built. 0: none.
  int aheadPages = 0;
  PageDrawing ahead;
};

class PagePictures : public PagePictureSource {
 public:
  explicit PagePictures(PagePicturesOptions options = {});
  ~PagePictures() override;
  PagePictures(const PagePictures&) = delete;
  PagePictures& operator=(const PagePictures&) = delete;

  Result<std::shared_ptr<const Picture>> Draw(const PictureRequest& request,
                                              std::function<bool()> cancelled = {}) override;

  // Opens the file's document on a worker ahead of its first pictures: a
  // page list asks for them right after reading the file's pages, and
  // opening a large file is a good part of the first picture's time. Then
  // queues its first pages drawn ahead (options.aheadPages), unless pages of
  // another file are still waiting to be drawn ahead.
  void Prepare(const std::string& path) override;

  // Drawings done and requests dropped so far (for tests and benchmarks).
  uint64_t drawnCount() const { return drawn_; }
  uint64_t droppedCount() const { return dropped_; }
  // Of the drawings, those made from a copy of the page with reduced pictures.
  uint64_t drawnReducedCount() const { return drawnReduced_; }
  // Of the drawings, those made ahead, before anyone asked.
  uint64_t drawnAheadCount() const { return drawnAhead_; }
  const DocumentPool& documents() const { return documents_; }

  // The cache key of a drawing of the file with `identity`.
  static std::string Key(const FileIdentity& identity, const PageDrawing& drawing);

 private:
  struct Job;
  void startWorkers();
  void work();
  void run(Job& job);
  void enqueue(std::shared_ptr<Job> job);
  bool aheadTaken();
  void queueAhead(const std::string& path, const DocumentPool::Lease& lease);
  std::shared_ptr<Job> joinAhead(const std::string& key);
  bool drawReduced(Job& job);
  void answer(Job& job, const std::string& key, std::shared_ptr<const Picture> picture);

  PagePicturesOptions options_;
  DocumentPool documents_;
  ReducedPages reduced_;
  PictureCache cache_;
  std::once_flag started_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;  // asked, and files to open
  std::deque<std::shared_ptr<Job>> ahead_;  // drawn ahead, when nothing is asked
  // Pictures being drawn ahead, by cache key, until they are in the cache.
  std::unordered_map<std::string, std::shared_ptr<Job>> aheadByKey_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::atomic<uint64_t> drawn_{0};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> drawnReduced_{0};
  std::atomic<uint64_t> drawnAhead_{0};
};

}  // namespace quarvel
