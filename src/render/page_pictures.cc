#include "render/page_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>

namespace quarvel {

struct PagePictures::Job {
  PictureRequest request;
  bool openOnly = false;  // opens the file; nobody waits for it
  bool ahead = false;     // drawn before anyone asked; askers join it by `key`
  std::string key;
  std::function<bool()> cancelled;
  std::promise<Result<std::shared_ptr<const Picture>>> done;
  std::shared_future<Result<std::shared_ptr<const Picture>>> result;  // of a job drawn ahead
};

PagePictures::PagePictures(PagePicturesOptions options)
    : options_(std::move(options)),
      documents_(options_.idleDocuments),
      cache_(options_.memoryBudget, options_.cacheFolder) {}

PagePictures::~PagePictures() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    // Nobody waits for these: only asked pictures are still drawn.
    ahead_.clear();
    std::erase_if(queue_, [](const std::shared_ptr<Job>& job) { return job->openOnly; });
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::string PagePictures::Key(const FileIdentity& identity, const PageDrawing& drawing) {
  char tail[128];
  std::snprintf(tail, sizeof tail, "#%d#w%d#r%d#%s", drawing.pageNo, drawing.width, drawing.rotation,
                drawing.format == PictureFormat::kPng ? "png" : "jpg");
  if (drawing.bandWidth > 0) {
    size_t n = std::strlen(tail);
    std::snprintf(tail + n, sizeof tail - n, "#x%d+%d", drawing.bandX, drawing.bandWidth);
  }
  return identity.Text() + tail;
}

void PagePictures::startWorkers() {
  // Threads start with the first picture, not with the program.
  std::call_once(started_, [this] {
    int n = options_.workers > 0 ? options_.workers : static_cast<int>(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
  });
}

Result<std::shared_ptr<const Picture>> PagePictures::Draw(const PictureRequest& request,
                                                          std::function<bool()> cancelled) {
  Result<int> turn = QuarterTurn(request.drawing.rotation);
  if (!turn) return turn.error();
  PictureRequest normal = request;
  normal.drawing.rotation = *turn;
  // A cached picture needs only the file's identity, not the document.
  Result<FileIdentity> identity = IdentifyFile(normal.path);
  if (!identity) return identity.error();
  std::string key = Key(*identity, normal.drawing);
  // Looked for in this order: a job drawn ahead is in the cache before it
  // leaves the list of those being drawn.
  if (std::shared_ptr<Job> ahead = joinAhead(key)) return ahead->result.get();
  if (auto hit = cache_.Get(key)) return hit;

  auto job = std::make_shared<Job>();
  job->request = std::move(normal);
  job->cancelled = std::move(cancelled);
  auto answer = job->done.get_future();
  enqueue(std::move(job));
  return answer.get();
}

void PagePictures::Prepare(const std::string& path) {
  auto job = std::make_shared<Job>();
  job->request.path = path;
  job->openOnly = true;
  enqueue(std::move(job));
}

std::shared_ptr<PagePictures::Job> PagePictures::joinAhead(const std::string& key) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = aheadByKey_.find(key);
  if (it == aheadByKey_.end()) return nullptr;
  std::shared_ptr<Job> job = it->second;
  // Still waiting for its turn: now it is asked for, it goes with the asked.
  auto waiting = std::find(ahead_.begin(), ahead_.end(), job);
  if (waiting != ahead_.end()) {
    ahead_.erase(waiting);
    queue_.push_back(job);
  }
  return job;
}

// The first file's pages are shown first: a file readied while another's
// pages wait to be drawn ahead is not drawn ahead.
bool PagePictures::aheadTaken() {
  std::lock_guard<std::mutex> lock(mu_);
  return stopping_ || !ahead_.empty();
}

void PagePictures::queueAhead(const std::string& path, const DocumentPool::Lease& lease) {
  if (options_.aheadPages <= 0 || aheadTaken()) return;
  int pages = std::min(poppler_document_get_n_pages(lease.document()), options_.aheadPages);
  std::vector<std::shared_ptr<Job>> jobs;
  for (int n = 1; n <= pages; ++n) {
    auto job = std::make_shared<Job>();
    job->request.path = path;
    job->request.drawing = options_.ahead;
    job->request.drawing.pageNo = n;
    job->ahead = true;
    job->key = Key(lease.identity(), job->request.drawing);
    // Already drawn, in this run or (in the cache folder) an earlier one.
    if (cache_.Get(job->key)) continue;
    job->result = job->done.get_future().share();
    jobs.push_back(std::move(job));
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stopping_ || !ahead_.empty()) return;  // taken meanwhile
    for (std::shared_ptr<Job>& job : jobs) {
      if (!aheadByKey_.emplace(job->key, job).second) continue;
      ahead_.push_back(std::move(job));
    }
  }
  wake_.notify_all();
}

void PagePictures::enqueue(std::shared_ptr<Job> job) {
  startWorkers();
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void PagePictures::work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !ahead_.empty(); });
      // Asked pictures first, then those drawn ahead.
      std::deque<std::shared_ptr<Job>>& from = queue_.empty() ? ahead_ : queue_;
      if (from.empty()) return;
      job = std::move(from.front());
      from.pop_front();
    }
    run(*job);
    if (job->ahead) {
      std::lock_guard<std::mutex> lock(mu_);
      aheadByKey_.erase(job->key);
    }
  }
}

void PagePictures::run(Job& job) {
  if (job.openOnly) {
    if (options_.reducePictures) reduced_.Open(job.request.path);
    // A file past a decoding bound is not opened: poppler reads through
    // an oversized object stream as it opens the file.
    if (!reduced_.CheckDecoding(job.request.path, 0)) return;
    // Also readies the drawing library itself on the program's first file.
    Result<DocumentPool::Lease> lease = documents_.Open(job.request.path);
    if (lease) queueAhead(job.request.path, *lease);
    return;
  }
  if (job.cancelled && job.cancelled()) {
    ++dropped_;
    job.done.set_value(Error(ErrorKind::kCancelled, "그림 요청이 취소되었습니다"));
    return;
  }
  // Neither the page nor its reduced copy is drawn past the decoding bounds.
  if (Status bounded = reduced_.CheckDecoding(job.request.path, job.request.drawing.pageNo); !bounded) {
    job.done.set_value(bounded.error());
    return;
  }
  if (options_.reducePictures && drawReduced(job)) return;
  Result<DocumentPool::Lease> lease = documents_.Open(job.request.path);
  if (!lease) {
    job.done.set_value(lease.error());
    return;
  }
  // Filed under the identity of the file actually drawn; another request for
  // the same picture may have finished it meanwhile.
  std::string key = Key(lease->identity(), job.request.drawing);
  if (auto hit = cache_.Get(key)) {
    job.done.set_value(hit);
    return;
  }
  Result<Picture> picture = DrawPage(lease->document(), job.request.drawing);
  if (!picture) {
    job.done.set_value(picture.error());
    return;
  }
  auto shared = std::make_shared<const Picture>(std::move(picture).value());
  ++drawn_;
  answer(job, key, std::move(shared));
}

bool PagePictures::drawReduced(Job& job) {
  std::optional<ReducedPages::Copy> copy = reduced_.Reduce(job.request.path, job.request.drawing);
  if (!copy) return false;
  GBytes* bytes = g_bytes_new(copy->pdf.data(), copy->pdf.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  g_bytes_unref(bytes);
  if (!document) return false;
  PageDrawing one = job.request.drawing;
  one.pageNo = 1;
  Result<Picture> picture = DrawPage(document, one);
  g_object_unref(document);
  // Whatever the copy cannot give, the page itself gives.
  if (!picture) return false;
  auto shared = std::make_shared<const Picture>(std::move(picture).value());
  ++drawn_;
  ++drawnReduced_;
  answer(job, Key(copy->identity, job.request.drawing), std::move(shared));
  return true;
}

void PagePictures::answer(Job& job, const std::string& key, std::shared_ptr<const Picture> picture) {
  // In memory before the asker has it, so that asking again finds it; the
  // cache folder's file is written after, not while the asker waits.
  cache_.PutInMemory(key, picture);
  if (job.ahead) ++drawnAhead_;
  job.done.set_value(picture);
  cache_.PutInFolder(key, *picture);
}

}  // namespace quarvel
