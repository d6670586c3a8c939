#include "render/reduced_pages.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/files.h"
#include "render/flate_reduction.h"
#include "render/jpeg_reduction.h"

namespace quarvel {

namespace {

// A JPEG picture is reduced only when this many eighths or fewer suffice: below
// that, the copy costs more than the decoding it saves.
constexpr int kMostEighths = 6;

// A PDF matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
// The largest whole factor a picture of `width` x `height` can be shrunk by
// and still have `across` x `down` pixels (1: not at all).
int ShrinkFactorFor(double across, double down, int width, int height) {
  if (!(across > 0) || !(down > 0)) return 1;
  const double most = std::min(width / across, height / down);
  return most >= 2 ? static_cast<int>(std::min(most, 1024.0)) : 1;
}

struct Matrix {
  double m[6] = {1, 0, 0, 1, 0, 0};
};

// `first` applied, then `then` (the operator cm puts its matrix first: the
// new CTM is M x CTM).
Matrix Concat(const Matrix& first, const Matrix& then) {
  const double* a = first.m;
  const double* b = then.m;
  return Matrix{{a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
                 a[2] * b[1] + a[3] * b[3], a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]}};
}

// The XObjects a content stream draws with Do, each with the largest size
// (in page points) its unit square takes along each of its sides. Only q, Q
// and cm change the matrix here; everything else is passed over.
class Placements : public QPDFObjectHandle::ParserCallbacks {
 public:
  using QPDFObjectHandle::ParserCallbacks::handleObject;
  struct Use {
    std::string name;
    double across = 0, down = 0;
  };

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    if (op == "q") {
      saved_.push_back(ctm_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        ctm_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && operands_.size() == 6) {
      Matrix m;
      bool numbers = true;
      for (int i = 0; i < 6; ++i) {
        numbers = numbers && operands_[i].isNumber();
        if (numbers) m.m[i] = operands_[i].getNumericValue();
      }
      if (numbers) ctm_ = Concat(m, ctm_);
    } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
      note(operands_[0].getName());
    }
    operands_.clear();
  }
  void handleEOF() override { ended_ = true; }

  bool ended() const { return ended_; }
  const std::vector<Use>& uses() const { return uses_; }

 private:
  void note(const std::string& name) {
    const double across = std::hypot(ctm_.m[0], ctm_.m[1]);
    const double down = std::hypot(ctm_.m[2], ctm_.m[3]);
    for (Use& u : uses_) {
      if (u.name == name) {
        u.across = std::max(u.across, across);
        u.down = std::max(u.down, down);
        return;
      }
    }
    uses_.push_back({name, across, down});
  }
  std::vector<QPDFObjectHandle> operands_;
  std::vector<Matrix> saved_;
  Matrix ctm_;
  std::vector<Use> uses_;
  bool ended_ = false;
};

// Four numbers, put in order (x1 < x2, y1 < y2); false for anything else.
bool ReadBox(QPDFObjectHandle box, double out[4]) {
  if (!box.isArray() || box.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = box.getArrayItem(i);
    if (!n.isNumber()) return false;
    out[i] = n.getNumericValue();
    if (!std::isfinite(out[i])) return false;
  }
  if (out[0] > out[2]) std::swap(out[0], out[2]);
  if (out[1] > out[3]) std::swap(out[1], out[3]);
  return true;
}

// The page's size in points with its own rotation, as poppler reads it: the
// crop box (or the media box) cut to the media box, turned by an integer
// /Rotate in quarter turns. False where poppler might read it otherwise.
bool ReadPageSize(QPDFPageObjectHelper& page, double* width, double* height) {
  double media[4];
  if (!ReadBox(page.getAttribute("/MediaBox", false), media)) return false;
  double crop[4] = {media[0], media[1], media[2], media[3]};
  QPDFObjectHandle cropBox = page.getAttribute("/CropBox", false);
  if (!cropBox.isNull() && !ReadBox(cropBox, crop)) return false;
  for (int i = 0; i < 4; ++i) crop[i] = std::clamp(crop[i], media[i % 2], media[2 + i % 2]);
  double w = crop[2] - crop[0], h = crop[3] - crop[1];
  if (w < 1 || h < 1) return false;
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (!rotate.isNull()) {
    if (!rotate.isInteger()) return false;
    long long turn = rotate.getIntValue() % 360;
    if (turn % 90 != 0) return false;
    if (turn % 180 != 0) std::swap(w, h);
  }
  *width = w;
  *height = h;
  return true;
}

// The number of components of a colour space, 0 when it is not one whose
// samples are plain numbers per component.
int Components(QPDFObjectHandle space, QPDFObjectHandle resources) {
  if (space.isName() && resources.isDictionary()) {
    QPDFObjectHandle named = resources.getKey("/ColorSpace");
    if (named.isDictionary() && named.hasKey(space.getName())) space = named.getKey(space.getName());
  }
  if (space.isArray() && space.getArrayNItems() == 1) space = space.getArrayItem(0);
  if (space.isNameAndEquals("/DeviceGray") || space.isNameAndEquals("/G")) return 1;
  if (space.isNameAndEquals("/DeviceRGB") || space.isNameAndEquals("/RGB")) return 3;
  if (space.isNameAndEquals("/DeviceCMYK") || space.isNameAndEquals("/CMYK")) return 4;
  if (!space.isArray() || space.getArrayNItems() < 2) return 0;
  QPDFObjectHandle family = space.getArrayItem(0);
  if (family.isNameAndEquals("/CalGray")) return 1;
  if (family.isNameAndEquals("/CalRGB") || family.isNameAndEquals("/Lab")) return 3;
  if (family.isNameAndEquals("/ICCBased")) {
    QPDFObjectHandle profile = space.getArrayItem(1);
    if (!profile.isStream()) return 0;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (!n.isInteger()) return 0;
    const long long count = n.getIntValue();
    return count == 1 || count == 3 || count == 4 ? static_cast<int>(count) : 0;
  }
  return 0;
}

}  // namespace

// A picture the page draws that may be reduced, and how large it is drawn.
struct ReducedPages::PageUse {
  struct Picture {
    std::string name;
    QPDFObjectHandle stream;
    int width = 0, height = 0, components = 0;
    double across = 0, down = 0;  // points
    bool jpeg = true;          // else Flate
    bool pngPredictor = false;  // Flate rows with PNG filter bytes
  };
  bool usable = false;
  double width = 0, height = 0;  // points, with the page's own rotation
  std::vector<Picture> pictures;
  // A page of the same file with only what drawing it needs (boxes,
  // rotation, group, resources, contents): copied alone, it brings no
  // /Annots, /PieceInfo, /Metadata, /Parent or links to other pages along.
  QPDFObjectHandle drawn;
};

struct ReducedPages::File {
  std::string path;
  FileIdentity identity;
  std::mutex mu;  // a qpdf document is used by one thread at a time
  std::unique_ptr<QPDF> pdf;  // null: the file cannot be read this way
  std::vector<QPDFObjectHandle> pages;
  std::vector<std::unique_ptr<PageUse>> uses;  // found on first need
};

namespace {

// The PNG predictor of a Flate picture's decoding parameters: none (false)
// or PNG rows of exactly the picture's pixels (true); anything else, such as
// the TIFF predictor, cannot be read here.
bool ReadPredictor(QPDFObjectHandle parms, const ReducedPages::PageUse::Picture& p, bool* png) {
  *png = false;
  if (parms.isNull()) return true;
  if (!parms.isDictionary()) return false;
  auto number = [&](const char* key, long long fallback) {
    QPDFObjectHandle v = parms.getKey(key);
    return v.isInteger() ? v.getIntValue() : v.isNull() ? fallback : -1;
  };
  const long long predictor = number("/Predictor", 1);
  if (predictor == 1) return true;
  if (predictor < 10 || predictor > 15) return false;
  if (number("/Colors", 1) != p.components || number("/BitsPerComponent", 8) != 8 || number("/Columns", 1) != p.width) {
    return false;
  }
  *png = true;
  return true;
}

// A JPEG or Flate picture whose samples stand for themselves: eight bits per
// component of a colour space without a palette, no colour-key mask, no
// JPEG decoding parameters.
bool Reducible(QPDFObjectHandle image, QPDFObjectHandle resources, ReducedPages::PageUse::Picture& p) {
  if (!image.isStream()) return false;
  QPDFObjectHandle d = image.getDict();
  if (!d.getKey("/Subtype").isNameAndEquals("/Image")) return false;
  QPDFObjectHandle mask = d.getKey("/ImageMask");
  if (!mask.isNull() && !(mask.isBool() && !mask.getBoolValue())) return false;
  if (d.hasKey("/Mask") && !d.getKey("/Mask").isNull()) return false;
  QPDFObjectHandle bits = d.getKey("/BitsPerComponent");
  if (!bits.isInteger() || bits.getIntValue() != 8) return false;
  QPDFObjectHandle w = d.getKey("/Width"), h = d.getKey("/Height");
  if (!w.isInteger() || !h.isInteger()) return false;
  if (w.getIntValue() < 1 || h.getIntValue() < 1 || w.getIntValue() > 65500 || h.getIntValue() > 65500) return false;
  p.components = Components(d.getKey("/ColorSpace"), resources);
  if (p.components == 0) return false;
  p.width = static_cast<int>(w.getIntValue());
  p.height = static_cast<int>(h.getIntValue());
  QPDFObjectHandle filter = d.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  QPDFObjectHandle parms = d.getKey("/DecodeParms");
  if (parms.isArray() && parms.getArrayNItems() == 1) parms = parms.getArrayItem(0);
  if (filter.isNameAndEquals("/DCTDecode")) {
    p.jpeg = true;
    return parms.isNull();
  }
  if (filter.isNameAndEquals("/FlateDecode")) {
    p.jpeg = false;
    return ReadPredictor(parms, p, &p.pngPredictor);
  }
  return false;
}

}  // namespace

ReducedPages::~ReducedPages() = default;

uint64_t ReducedPages::openedCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return opened_;
}

std::shared_ptr<ReducedPages::File> ReducedPages::fileFor(const std::string& path) {
  Result<UniqueFile> stream = OpenRegularFileStream(path);
  if (!stream) return nullptr;
  Result<FileIdentity> identity = IdentifyOpenFile(fileno(stream->get()));
  if (!identity) return nullptr;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = files_.begin(); it != files_.end();) {
      if ((*it)->path != path) {
        ++it;
      } else if ((*it)->identity == *identity) {
        auto file = *it;
        files_.erase(it);
        files_.push_front(file);
        return file;
      } else {
        it = files_.erase(it);  // the file changed on disk
      }
    }
  }
  auto file = std::make_shared<File>();
  file->path = path;
  file->identity = *identity;
  try {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    // A damaged file is left to poppler, which repairs it its own way.
    pdf->setAttemptRecovery(false);
    pdf->processFile(path.c_str(), stream->release(), /*close_file=*/true);
    if (!pdf->isEncrypted()) {
      file->pages = pdf->getAllPages();
      file->uses.resize(file->pages.size());
      file->pdf = std::move(pdf);
    }
  } catch (...) {
    file->pdf.reset();
  }
  std::lock_guard<std::mutex> lock(mu_);
  ++opened_;
  files_.push_front(file);
  while (files_.size() > maxFiles_) files_.pop_back();
  return file;
}

std::optional<ReducedPages::Copy> ReducedPages::Reduce(const std::string& path, const PageDrawing& drawing) {
  std::shared_ptr<File> file = fileFor(path);
  if (!file) return std::nullopt;
  struct Wanted {
    const PageUse::Picture* picture;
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
        QPDFPageObjectHelper helper(page);
        QPDFObjectHandle annots = page.getKey("/Annots");
        QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
        QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        Placements placements;
        if ((annots.isNull() || (annots.isArray() && annots.getArrayNItems() == 0)) &&
            ReadPageSize(helper, &use->width, &use->height) && xobjects.isDictionary()) {
          helper.parseContents(&placements);
          for (const Placements::Use& u : placements.uses()) {
            PageUse::Picture p{u.name, xobjects.getKey(u.name), 0, 0, 0, u.across, u.down};
            if (Reducible(p.stream, resources, p)) {
              use->pictures.push_back(std::move(p));
            }
          }
          use->usable = placements.ended() && !use->pictures.empty();
          if (use->usable) {
            QPDFObjectHandle drawn = QPDFObjectHandle::newDictionary();
            // Boxes, rotation and resources may be given by the page tree.
            for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
              QPDFObjectHandle value = helper.getAttribute(key, false);
              if (!value.isNull()) drawn.replaceKey(key, value);
            }
            for (const char* key : {"/Type", "/Group", "/Contents"}) {
              if (page.hasKey(key)) drawn.replaceKey(key, page.getKey(key));
            }
            use->drawn = file->pdf->makeIndirectObject(drawn);
          }
        }
        file->uses[i] = std::move(use);
      }
      const PageUse& use = *file->uses[i];
      if (!use.usable) return std::nullopt;
      Result<PicturePlan> plan = PlanPicture(use.width, use.height, drawing);
      if (!plan) return std::nullopt;
      for (const PageUse::Picture& p : use.pictures) {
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
    const PageUse::Picture& p = *w.picture;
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
