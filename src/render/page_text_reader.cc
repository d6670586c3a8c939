/*
 * Answers page texts by looking up the kept ones first, then asking qpdf whether the page may show
 * text, and only then reading a pool document. Read does this for one page while holding a slot;
 * ReadMany spreads its pages over threads that each call Read. Kept texts and the qpdf structure
 * have a mutex each, so extraction itself runs under neither.
 */
#include "render/page_text_reader.h"

#include <algorithm>
#include <thread>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf/qpdf_util.h"
#include "render/text_free_page.h"

namespace quarvel {

namespace {

// Holds one of the reader's slots for the life of a read.
class Slot {
 public:
  explicit Slot(std::counting_semaphore<PageTextReader::kMaxReadsAtOnce>& slots) : slots_(slots) { slots_.acquire(); }
  ~Slot() { slots_.release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

 private:
  std::counting_semaphore<PageTextReader::kMaxReadsAtOnce>& slots_;
};

int ReadsAtOnce() {
  // The core count may be reported as 0 when unknown, which gives 2; 16 cores give 8.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(cores), 2, PageTextReader::kMaxReadsAtOnce);
}

}  // namespace

// The last file whose page structure was read with qpdf.
struct PageTextReader::Structure {
  std::string path;
  FileIdentity identity;
  // Stays null after a failed open, so the failure is remembered too and later pages of that file
  // don't retry it.
  std::unique_ptr<QPDF> pdf;  // null: qpdf cannot read it, every page may show text
  std::vector<QPDFPageObjectHelper> pages;
};

PageTextReader::PageTextReader()
    : readsAtOnce_(ReadsAtOnce()), documents_(static_cast<size_t>(readsAtOnce_)), slots_(readsAtOnce_) {}

// Defined here because the unique_ptr member needs the complete Structure to destroy it.
PageTextReader::~PageTextReader() = default;

bool PageTextReader::MayShowText(const std::string& path, const FileIdentity& identity, int pageNo) {
  std::lock_guard<std::mutex> lock(structureMu_);
  // One file's structure is held at a time: another path, or the same path with a new identity,
  // replaces it.
  if (!structure_ || structure_->path != path || !(structure_->identity == identity)) {
    auto s = std::make_unique<Structure>();
    s->path = path;
    s->identity = identity;
    try {
      s->pdf = pdf::OpenQpdf(path);
      s->pages = QPDFPageDocumentHelper(*s->pdf).getAllPages();
    } catch (const std::exception&) {
      s->pdf.reset();
      s->pages.clear();
    }
    structure_ = std::move(s);
  }
  // Every doubt answers true, since a wrong false would lose text while a wrong true only costs an
  // extraction. Page numbers start at 1, so page 1 is index 0.
  if (!structure_->pdf || pageNo < 1 || static_cast<size_t>(pageNo) > structure_->pages.size()) return true;
  try {
    return PageMayShowText(structure_->pages[static_cast<size_t>(pageNo) - 1]);
  } catch (const std::exception&) {
    return true;
  }
}

Result<PageText> PageTextReader::Extract(const std::string& path, int pageNo, bool withText) {
  Result<DocumentPool::Lease> lease = documents_.Open(path);
  if (!lease) return lease.error();
  if (withText) {
    extracted_.fetch_add(1);
    return ReadPageText(lease->document(), pageNo);
  }
  return ReadPageSize(lease->document(), pageNo);
}

Result<PageText> PageTextReader::Read(const std::string& path, int pageNo) {
  Slot slot(slots_);
  Result<FileIdentity> identity = IdentifyFile(path);
  if (!identity) return Extract(path, pageNo, true);  // the pool says why it cannot be read
  const auto key = std::make_pair(identity->Text(), pageNo);
  {
    std::lock_guard<std::mutex> lock(keptMu_);
    auto it = kept_.find(key);
    if (it != kept_.end()) return it->second;
  }
  // A failed read is returned without being kept, so the next ask tries again.
  Result<PageText> text = Extract(path, pageNo, MayShowText(path, *identity, pageNo));
  if (!text) return text;
  std::lock_guard<std::mutex> lock(keptMu_);
  if (kept_.size() >= kKeptTexts) {
    // At 4096 texts the first 2048 keys go from both containers, which must keep holding the same
    // keys.
    const size_t drop = keptOrder_.size() / 2;
    for (size_t i = 0; i < drop; ++i) kept_.erase(keptOrder_[i]);
    keptOrder_.erase(keptOrder_.begin(), keptOrder_.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  // Two threads may have read the same page meanwhile; only the first insert adds to the order, so
  // no key is listed twice.
  if (kept_.emplace(key, *text).second) keptOrder_.push_back(key);
  return text;
}

std::vector<Result<PageText>> PageTextReader::ReadMany(const std::vector<PageTextAsk>& asks) {
  // A page asked for twice (sets sharing a front) is read once.
  std::vector<size_t> first(asks.size());
  // Asks A, B, A give distinct {0, 1} and first {0, 1, 0}, so the third answer is copied from the
  // first.
  std::vector<size_t> distinct;
  std::map<std::pair<std::string, int>, size_t> seen;
  for (size_t i = 0; i < asks.size(); ++i) {
    auto [it, fresh] = seen.emplace(std::make_pair(asks[i].path, asks[i].pageNo), i);
    if (fresh) distinct.push_back(i);
    first[i] = it->second;
  }
  std::vector<std::optional<Result<PageText>>> answers(asks.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Each index is handed out once, so every answer has a single writer and needs no lock.
    for (size_t k = next.fetch_add(1); k < distinct.size(); k = next.fetch_add(1)) {
      const PageTextAsk& ask = asks[distinct[k]];
      answers[distinct[k]].emplace(Read(ask.path, ask.pageNo));
    }
  };
  const size_t helpers = std::min(distinct.size(), static_cast<size_t>(readsAtOnce_));
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread is a worker as well.
  for (size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  std::vector<Result<PageText>> out;
  out.reserve(asks.size());
  for (size_t i = 0; i < asks.size(); ++i) out.push_back(*answers[first[i]]);
  return out;
}

}  // namespace quarvel
