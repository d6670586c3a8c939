#include "render/reduced_pages.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/files.h"
#include "pdf/decode_errors.h"
#include "pdf/decode_limits.h"
#include "pdf/pread_input.h"
#include "pdf/qpdf_util.h"
#include "render/flate_reduction.h"
#include "render/jpeg_reduction.h"
#include "render/page_bounds.h"
#include "render/page_picture_uses.h"

namespace quarvel {

namespace {

// A JPEG picture is reduced only when this many eighths or fewer suffice: below
// that, the copy costs more than the decoding it saves.
constexpr int kMostEighths = 6;

// The largest whole factor a picture of `width` x `height` can be shrunk by
// and still have `across` x `down` pixels (1: not at all).
int ShrinkFactorFor(double across, double down, int width, int height) {
  if (!(across > 0) || !(down > 0)) return 1;
  const double most = std::min(width / across, height / down);
  return most >= 2 ? static_cast<int>(std::min(most, 1024.0)) : 1;
}

// The object number after the highest one the file declares or uses (the
// largest int when there is none).
int FirstUnusedObject(QPDF& pdf) {
  constexpr long long kLast = std::numeric_limits<int>::max();
  QPDFObjectHandle size = pdf.getTrailer().getKey("/Size");
  long long next = size.isInteger() ? std::clamp(size.getIntValue(), 1LL, kLast) : 1;
  for (const auto& [number, entry] : pdf.getXRefTable()) next = std::max(next, std::min(kLast, number.getObj() + 1LL));
  return static_cast<int>(next);
}

}  // namespace

// What a page draws, and the page itself with only what drawing it needs
// (boxes, rotation, group, resources, contents): copied alone, it brings no
// /Annots, /PieceInfo, /Metadata, /Parent or links to other pages along.
struct ReducedPages::PageUse {
  PagePictureUses pictures;
  QPDFObjectHandle drawn;
};

struct ReducedPages::File {
  std::string path;
  FileIdentity identity;
  std::mutex mu;  // a qpdf document is used by one thread at a time
  std::unique_ptr<QPDF> pdf;  // null: the file cannot be read this way
  std::vector<QPDFObjectHandle> pages;
  std::vector<std::unique_ptr<PageUse>> uses;  // found on first need
  std::vector<std::optional<Status>> decoding;  // CheckDecoding, on first need
  int nextObject = 0;  // the first object number the file does not use
  Status refused;      // the whole file is past a decoding bound
};

ReducedPages::~ReducedPages() = default;

uint64_t ReducedPages::openedCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return opened_;
}

std::shared_ptr<ReducedPages::File> ReducedPages::fileFor(const std::string& path) {
  Result<UniqueFd> stream = OpenRegularFile(path);
  if (!stream) return nullptr;
  Result<FileIdentity> identity = IdentifyOpenFile(stream->get());
  if (!identity) return nullptr;
  // Listed before it is read, in the same hold of the list's lock as the
  // search, and read under its own lock: a second asker meanwhile finds it
  // and waits for this reading (at the file's lock) instead of reading the
  // file again.
  std::shared_ptr<File> file;
  std::unique_lock<std::mutex> reading;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = files_.begin(); it != files_.end();) {
      if ((*it)->path != path) {
        ++it;
      } else if ((*it)->identity == *identity) {
        auto found = *it;
        files_.erase(it);
        files_.push_front(found);
        return found;
      } else {
        it = files_.erase(it);  // the file changed on disk
      }
    }
    file = std::make_shared<File>();
    file->path = path;
    file->identity = *identity;
    reading = std::unique_lock<std::mutex>(file->mu);
    ++opened_;
    files_.push_front(file);
    while (files_.size() > maxFiles_) files_.pop_back();
  }
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    // A damaged file is left to poppler, which repairs it its own way.
    pdf->setAttemptRecovery(false);
    pdf->processInputSource(std::make_shared<pdf::PreadInputSource>(std::move(*stream), path));
    pdf::CheckObjectStreams(*pdf);
    if (!pdf->isEncrypted()) {
      file->pages = pdf->getAllPages();
      file->uses.resize(file->pages.size());
      file->decoding.resize(file->pages.size());
      file->nextObject = FirstUnusedObject(*pdf);
      file->pdf = std::move(pdf);
    }
  } catch (const pdf::DecodeLimitExceeded& e) {
    file->pdf.reset();
    // poppler would read through all of it for every drawing.
    file->refused = pdf::ObjectStreamTooLargeError(path, e.limit());
  } catch (...) {
    file->pdf.reset();
  }
  return file;
}

Status ReducedPages::CheckDecoding(const std::string& path, int pageNo) {
  std::shared_ptr<File> file = fileFor(path);
  if (!file) return Status::Ok();
  std::lock_guard<std::mutex> lock(file->mu);
  if (!file->refused) return file->refused;
  if (!file->pdf || pageNo < 1 || static_cast<size_t>(pageNo) > file->pages.size()) return Status::Ok();
  std::optional<Status>& known = file->decoding[static_cast<size_t>(pageNo) - 1];
  if (!known) known = CheckPageDecoding(file->pages[static_cast<size_t>(pageNo) - 1], path, pageNo);
  return *known;
}

std::optional<ReducedPages::Copy> ReducedPages::Reduce(const std::string& path, const PageDrawing& drawing) {
  std::shared_ptr<File> file = fileFor(path);
  if (!file) return std::nullopt;
  struct Wanted {
    const PictureUse* picture;
    int eighths;  // JPEG: decoded at eighths/8
    int factor;   // Flate: shrunk by factor
    std::string stored;
  };
  std::vector<Wanted> wanted;
  QPDFObjectHandle page;
  {
    std::lock_guard<std::mutex> lock(file->mu);
    if (!file->pdf || drawing.pageNo < 1 || static_cast<size_t>(drawing.pageNo) > file->pages.size()) {
      return std::nullopt;
    }
    const size_t i = static_cast<size_t>(drawing.pageNo) - 1;
    page = file->pages[i];
    try {
      if (!file->uses[i]) {
        auto use = std::make_unique<PageUse>();
        use->pictures = FindPictureUses(page);
        // A file that declares the highest object number there is leaves
        // none for the copy's page: it is drawn as it is.
        if (file->nextObject == std::numeric_limits<int>::max()) use->pictures.usable = false;
        if (use->pictures.usable) {
          QPDFPageObjectHelper helper(page);
          QPDFObjectHandle drawn = QPDFObjectHandle::newDictionary();
          // Boxes, rotation and resources may be given by the page tree.
          for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
            QPDFObjectHandle value = helper.getAttribute(key, false);
            if (!value.isNull()) drawn.replaceKey(key, value);
          }
          for (const char* key : {"/Type", "/Group", "/Contents"}) {
            if (page.hasKey(key)) drawn.replaceKey(key, page.getKey(key));
          }
          // Numbered by hand: qpdf's own numbering reads every object of the
          // file first (some 15 ms for 500 pages of pictures).
          const QPDFObjGen number(file->nextObject++, 0);
          file->pdf->replaceObject(number, drawn);
          use->drawn = file->pdf->getObject(number);
        }
        file->uses[i] = std::move(use);
      }
      const PagePictureUses& use = file->uses[i]->pictures;
      if (!use.usable) return std::nullopt;
      Result<PicturePlan> plan = PlanPicture(use.width, use.height, drawing);
      if (!plan) return std::nullopt;
      for (const PictureUse& p : use.pictures) {
        const double across = p.across * plan->scale, down = p.down * plan->scale;
        int eighths = 8, factor = 1;
        if (p.jpeg) {
          eighths = EighthsFor(across, down, p.width, p.height);
          if (eighths > kMostEighths) continue;
        } else {
          factor = ShrinkFactorFor(across, down, p.width, p.height);
          if (factor < 2) continue;
        }
        std::shared_ptr<Buffer> raw = QPDFObjectHandle(p.stream).getRawStreamData();
        wanted.push_back(
            {&p, eighths, factor, std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize())});
      }
    } catch (...) {
      return std::nullopt;
    }
  }
  if (wanted.empty()) return std::nullopt;

  // The decoding, the slow part, runs without the file's lock.
  std::vector<ReducedPicture> samples;
  for (const Wanted& w : wanted) {
    const PictureUse& p = *w.picture;
    Result<ReducedPicture> r = p.jpeg ? DecodeReducedJpeg(w.stored, w.eighths, p.width, p.height, p.components)
                                      : InflateReduced(w.stored, p.width, p.height, p.components, p.pngPredictor,
                                                       w.factor);
    if (!r) return std::nullopt;  // poppler draws what it can of a damaged picture
    samples.push_back(std::move(r).value());
  }

  std::lock_guard<std::mutex> lock(file->mu);
  try {
    QPDF copy;
    copy.setSuppressWarnings(true);
    copy.emptyPDF();
    const PageUse& use = *file->uses[static_cast<size_t>(drawing.pageNo) - 1];
    QPDFObjectHandle copied = copy.copyForeignObject(use.drawn);
    QPDFPageDocumentHelper(copy).addPage(QPDFPageObjectHelper(copied), false);
    QPDFObjectHandle xobjects = copied.getKey("/Resources").getKey("/XObject");
    for (size_t k = 0; k < wanted.size(); ++k) {
      QPDFObjectHandle image = xobjects.getKey(wanted[k].picture->name);
      image.replaceStreamData(samples[k].samples, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(samples[k].width));
      image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(samples[k].height));
    }
    QPDFWriter writer(copy);
    writer.setOutputMemory();
    // The samples go in as they are, and every other stream as it was.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return Copy{file->identity, std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize())};
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace quarvel
