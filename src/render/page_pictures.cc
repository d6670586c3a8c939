#include "render/page_pictures.h"

#include <cstdio>
#include <future>

namespace quarvel {

struct PagePictures::Job {
  PictureRequest request;
  std::string key;
  // One cancel test per asker (an empty one never cancels); none for a
  // picture drawn ahead that nobody has asked for yet.
  std::vector<std::function<bool()>> askers;
  bool ahead = false;
  uint64_t batch = 0;
  std::promise<Answer> done;
  std::shared_future<Answer> answer = done.get_future().share();
};

PagePictures::PagePictures(PagePicturesOptions options)
    : options_(std::move(options)),
      documents_(options_.idleDocuments),
      cache_(options_.memoryBudget, options_.cacheFolder) {}

PagePictures::~PagePictures() {
  std::vector<std::shared_ptr<Job>> unasked;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    // Pictures drawn ahead that nobody has asked for are not drawn now.
    for (auto it = queue_.begin(); it != queue_.end();) {
      if ((*it)->askers.empty()) {
        pending_.erase((*it)->key);
        unasked.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& job : unasked) job->done.set_value(Error("그림 요청이 취소되었습니다"));
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::string PagePictures::Key(const FileIdentity& identity, const PageDrawing& drawing) {
  char tail[96];
  std::snprintf(tail, sizeof tail, "#%d#w%d#r%d#%s", drawing.pageNo, drawing.width, drawing.rotation,
                drawing.format == PictureFormat::kPng ? "png" : "jpg");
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
  if (auto hit = cache_.Get(key)) return hit;

  std::shared_future<Answer> answer;
  startWorkers();
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = pending_.find(key);
    if (it != pending_.end()) {
      it->second->askers.push_back(std::move(cancelled));
      answer = it->second->answer;
    } else {
      auto job = std::make_shared<Job>();
      job->request = std::move(normal);
      job->key = key;
      job->askers.push_back(std::move(cancelled));
      answer = job->answer;
      pending_.emplace(key, job);
      queue_.push_back(std::move(job));
    }
  }
  wake_.notify_one();
  return answer.get();
}

void PagePictures::DrawAhead(const std::vector<PictureRequest>& requests) {
  std::vector<std::shared_ptr<Job>> jobs;
  for (const PictureRequest& request : requests) {
    Result<int> turn = QuarterTurn(request.drawing.rotation);
    Result<FileIdentity> identity = IdentifyFile(request.path);
    if (!turn || !identity) continue;
    auto job = std::make_shared<Job>();
    job->request = request;
    job->request.drawing.rotation = *turn;
    job->key = Key(*identity, job->request.drawing);
    job->ahead = true;
    // Pictures already cached (in memory or from an earlier run) are not drawn again.
    if (cache_.Get(job->key)) continue;
    jobs.push_back(std::move(job));
  }
  startWorkers();
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++aheadBatch_;
    for (auto& job : jobs) {
      if (pending_.count(job->key)) continue;
      job->batch = aheadBatch_;
      pending_.emplace(job->key, job);
      queue_.push_back(std::move(job));
    }
  }
  wake_.notify_all();
}

void PagePictures::work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    run(*job);
  }
}

bool PagePictures::unwanted(const Job& job) const {
  for (const auto& gone : job.askers) {
    if (!gone || !gone()) return false;
  }
  // Nobody waits for it any more: a picture drawn ahead is still wanted while
  // its batch is the latest one.
  return !job.ahead || job.batch != aheadBatch_;
}

void PagePictures::finish(Job& job, Answer answer) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = pending_.find(job.key);
    if (it != pending_.end() && it->second.get() == &job) pending_.erase(it);
  }
  job.done.set_value(std::move(answer));
}

void PagePictures::run(Job& job) {
  bool drop;
  {
    std::lock_guard<std::mutex> lock(mu_);
    drop = unwanted(job);
    // From here on, whoever asks for this picture waits for this drawing.
    if (drop) {
      auto it = pending_.find(job.key);
      if (it != pending_.end() && it->second.get() == &job) pending_.erase(it);
    }
  }
  if (drop) {
    ++dropped_;
    job.done.set_value(Error("그림 요청이 취소되었습니다"));
    return;
  }
  Result<DocumentPool::Lease> lease = documents_.Open(job.request.path);
  if (!lease) {
    finish(job, lease.error());
    return;
  }
  // Filed under the identity of the file actually drawn; another request for
  // the same picture may have finished it meanwhile.
  std::string key = Key(lease->identity(), job.request.drawing);
  if (auto hit = cache_.Get(key)) {
    finish(job, hit);
    return;
  }
  Result<Picture> picture = DrawPage(lease->document(), job.request.drawing);
  if (!picture) {
    finish(job, picture.error());
    return;
  }
  auto shared = std::make_shared<const Picture>(std::move(picture).value());
  ++drawn_;
  cache_.Put(key, shared);
  finish(job, shared);
}

}  // namespace quarvel
