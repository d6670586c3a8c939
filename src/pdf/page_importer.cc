/*
 * Turns a source page into a form XObject of the output document. Import finds or opens the
 * source, looks up the page and what it prints, pipes the content through a compressor into a
 * buffer, and then builds the form's dictionary around it, adding annotations and layers last.
 * Sources, page lists, printed pages, versions and print states are cached, mostly under the
 * address of the open QPDF, so a source stays open until the importer ends.
 */
#include "pdf/page_importer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "core/files.h"
#include "pdf/page_contents.h"
#include "pdf/printed_page.h"
#include "pdf/qpdf_util.h"

namespace quarvel::pdf {
namespace {

// The media box as (llx, lly, urx, ury) with the corners put in order.
struct Box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
  double width() const { return urx - llx; }
  double height() const { return ury - lly; }
};

// A missing or malformed box gives an all-zero Box, which becomes a template of size 0 x 0.
// Corners stored as [612 792 0 0] come out as 0, 0, 612, 792.
Box ReadMediaBox(QPDFPageObjectHelper& page) {
  QPDFObjectHandle mb = page.getAttribute("/MediaBox", false);
  if (!mb.isRectangle()) return Box{};
  QPDFObjectHandle::Rectangle r = mb.getArrayAsRectangle();
  Box b{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
        std::max(r.lly, r.ury)};
  return b;
}

// The form matrix that maps the media box onto [0 0 W H] of the upright page.
QPDFObjectHandle::Matrix UprightMatrix(const Box& b, int rotate) {
  // Width and height are those of the unrotated box. For the box [10 20 110 220] turned by 90, the
  // matrix is {0, -1, 1, 0, -20, 110}: the lower left corner (10, 20) lands on (0, 100), the upper
  // left of the upright 200 x 100 page.
  double w = b.width(), h = b.height();
  switch (rotate) {
    case 90:  // clockwise quarter turn: (u, v) -> (v, w - u)
      return {0, -1, 1, 0, -b.lly, w + b.llx};
    case 180:
      return {-1, 0, 0, -1, w + b.llx, h + b.lly};
    case 270:  // counter-clockwise quarter turn: (u, v) -> (h - v, u)
      return {0, 1, -1, 0, h + b.lly, -b.llx};
    default:
      return {1, 0, 0, 1, -b.llx, -b.lly};
  }
}

// Passes bytes on and leaves the next pipeline open at the end, so that
// more can follow the page's content.
class OpenEnded final : public Pipeline {
 public:
  explicit OpenEnded(Pipeline* next) : Pipeline("open-ended content", next) {}
  void write(unsigned char const* data, size_t len) override { getNext()->write(data, len); }
  void finish() override {}
};

void WriteText(Pipeline& p, const std::string& text) {
  p.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

int NormalizeRotation(long long degrees) {
  long long r = degrees % 360;
  // The remainder keeps the sign of the dividend: -90 stays -90 and becomes 270 here, while 450
  // has already become 90.
  if (r < 0) r += 360;
  if (r % 90 != 0) r = 0;
  return static_cast<int>(r);
}

PageImporter::PageImporter(QPDF& output) : out_(output), layers_(output) {}

PageImporter::~PageImporter() {
  // The page handles go before the documents they belong to, and the sources are closed before the
  // temporary copies are removed.
  pages_.clear();
  byFile_.clear();
  sources_.clear();
  for (const auto& [original, copy] : heldCopies_) RemoveQuietly(copy);
}

void PageImporter::HoldCopy(const FileKey& original, const std::string& copy) {
  auto [it, added] = heldCopies_.emplace(original, copy);
  // The first copy held for a source wins. A second one under another path is deleted at once, so
  // the caller must not go on using it; handing in the same path again changes nothing.
  if (!added && it->second != copy) RemoveQuietly(copy);
}

const std::string* PageImporter::HeldCopy(const FileKey& original) const {
  auto it = heldCopies_.find(original);
  return it == heldCopies_.end() ? nullptr : &it->second;
}

bool PageImporter::AnySourceRestricted() const {
  auto restricted = [](const QPDF& q) {
    QPDF& source = const_cast<QPDF&>(q);  // qpdf's permission calls are not const
    return source.isEncrypted() && !source.allowModifyAll();
  };
  for (const auto& [key, q] : byFile_) {
    if (restricted(*q)) return true;
  }
  for (const auto& q : sources_) {
    if (restricted(*q)) return true;
  }
  return false;
}

QPDF& PageImporter::source(const std::string& path) {
  auto facts = StatFile(path);
  bool known = facts.ok();
  FileKey key = known ? FileKey{facts->device, facts->inode} : FileKey{};
  // Keyed by identity and not by path, so several hard links to one file share a single open
  // document.
  if (known) {
    auto it = byFile_.find(key);
    if (it != byFile_.end()) return *it->second;
  }
  auto q = OpenQpdf(path);
  QPDF& ref = *q;
  if (known) {
    byFile_.emplace(key, std::move(q));
  } else {
    // Without an identity the file cannot be found again, so each such call opens it anew; it is
    // kept here because the output still reads streams from it.
    sources_.push_back(std::move(q));
  }
  return ref;
}

PageImporter::Printed& PageImporter::printedOf(QPDF& src, QPDFPageObjectHelper& page,
                                                QPDFObjectHandle resources) {
  // Object numbers are unique only within one file: two sources may both have a page 5 0, so the
  // source's address is part of the key.
  auto key = std::make_pair(&src, page.getObjectHandle().getObjGen());
  auto it = printed_.find(key);
  if (it != printed_.end()) return it->second;
  Printed p;
  p.page = ReadPrintedPage(page.getObjectHandle(), resources);
  auto source = versions_.find(&src);
  if (source == versions_.end()) source = versions_.emplace(&src, DeclaredVersion(src)).first;
  // The page gets its own copy, so raising it below leaves the source's cached version as declared
  // for its other pages.
  p.version = source->second;
  if (p.page.uses.transparency) p.version.Raise(kTransparencyVersion);
  if (!p.page.uses.groups.empty()) p.version.Raise(kOptionalContentVersion);
  return printed_.emplace(key, std::move(p)).first->second;
}

void PageImporter::carryLayers(QPDF& src, const std::vector<QPDFObjectHandle>& groups) {
  auto it = printStates_.find(&src);
  if (it == printStates_.end()) it = printStates_.emplace(&src, PrintStates(src)).first;
  // qpdf returns the same output object each time one source object is copied, so the groups
  // listed here are those the template's copied resources refer to.
  for (const QPDFObjectHandle& g : groups) layers_.Add(out_.copyForeignObject(g), it->second.Printed(g));
}

const std::vector<QPDFPageObjectHelper>& PageImporter::pagesOf(QPDF& src) {
  auto it = pages_.find(&src);
  if (it == pages_.end()) {
    it = pages_.emplace(&src, QPDFPageDocumentHelper(src).getAllPages()).first;
  }
  return it->second;
}

PageTemplate PageImporter::Import(const std::string& path, int pageNo) {
  try {
    QPDF& src = source(path);
    const std::vector<QPDFPageObjectHelper>& pages = pagesOf(src);
    // Checked before the subtraction below, which would turn page 0 into a huge index.
    if (pageNo < 1 || static_cast<size_t>(pageNo) > pages.size()) {
      throw std::runtime_error("PDF에 " + std::to_string(pageNo) + "페이지가 없습니다 (모두 " +
                               std::to_string(pages.size()) + "페이지)");
    }
    QPDFPageObjectHelper page = pages[static_cast<size_t>(pageNo - 1)];
    Box box = ReadMediaBox(page);
    int rotate = NormalizeRotation(RotateAttributeDegrees(page.getAttribute("/Rotate", false)));

    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    const Printed& printed = printedOf(src, page, resources);
    const std::vector<PrintedAnnotation>& annotations = printed.page.annotations;

    // Compressed as it is decoded: a page whose content inflates a
    // hundredfold must not be held, or written, at its decoded size; past
    // the decoding bound it is not imported at all.
    Pl_Buffer content("template content");
    // Bytes written to deflate end up compressed in content, which can be read only after deflate
    // has been finished.
    Pl_Flate deflate("template deflate", &content, Pl_Flate::a_deflate);
    int64_t drawn = 0;  // bytes of content, the annotations' drawing included
    if (annotations.empty()) {
      // This call also finishes deflate, as nothing follows the content.
      PipeBoundedContents(page.getObjectHandle(), &deflate);
    } else {
      // Annotations are printed over the page in a graphics state of their own.
      OpenEnded open(&deflate);
      // The q and Q keep graphics state changes of the page from reaching the annotations. The
      // line break before Q separates it from the content's last token.
      WriteText(deflate, "q\n");
      drawn = PipeBoundedContents(page.getObjectHandle(), &open);
      WriteText(deflate, "\nQ\n");
    }

    QPDFObjectHandle form = QPDFObjectHandle::newStream(&out_);
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", shared_.Name("/XObject"));
    dict.replaceKey("/Subtype", shared_.Name("/Form"));
    dict.replaceKey("/BBox", shared_.Rectangle({box.llx, box.lly, box.urx, box.ury}));
    dict.replaceKey("/Matrix", shared_.Matrix(UprightMatrix(box, rotate)));

    if (resources.isDictionary()) {
      // copyForeignObject takes only indirect objects, and resources may be direct. The fresh
      // shallow copy also gives each template a top-level dictionary of its own, where copying the
      // original again would return the earlier copy.
      QPDFObjectHandle local = src.makeIndirectObject(resources.shallowCopy());
      dict.replaceKey("/Resources", out_.copyForeignObject(local));
    } else {
      dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    }
    // Read from the page itself, since /Group is not inherited through the page tree.
    QPDFObjectHandle group = page.getObjectHandle().getKey("/Group");
    if (group.isDictionary()) {
      QPDFObjectHandle local = src.makeIndirectObject(group.shallowCopy());
      dict.replaceKey("/Group", out_.copyForeignObject(local));
    }
    if (!annotations.empty()) {
      const std::string drawing = DrawAnnotations(out_, dict.getKey("/Resources"), annotations);
      // The drawing of the annotations counts towards the content's bound.
      drawn += static_cast<int64_t>(drawing.size());
      // The content alone was already held to this bound while it was piped; this check covers the
      // sum of content and drawing.
      if (drawn > kMaxDecodedStreamBytes) throw DecodeLimitExceeded(kMaxDecodedStreamBytes);
      WriteText(deflate, drawing);
      // OpenEnded held back the finish of the page content, so the compressed stream is closed
      // here, after the drawing.
      deflate.finish();
    }
    std::unique_ptr<Buffer> bytes(content.getBuffer());
    std::string data(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    // The data is already deflated, so the filter is only declared; null stands for no decode
    // parameters.
    form.replaceStreamData(data, shared_.Name("/FlateDecode"), QPDFObjectHandle::newNull());
    if (!printed.page.uses.groups.empty()) {
      // The groups are listed with their print states before the hidden ones are left out of the
      // resources.
      carryLayers(src, printed.page.uses.groups);
      layers_.LeaveOutHidden(dict.getKey("/Resources"));
    }

    PageTemplate t;
    t.form = form;
    t.mediaWidth = box.width();
    t.mediaHeight = box.height();
    t.rotate = rotate;
    t.version = printed.version;
    bool turned = rotate == 90 || rotate == 270;
    t.width = turned ? t.mediaHeight : t.mediaWidth;
    t.height = turned ? t.mediaWidth : t.mediaHeight;
    return t;
  } catch (const std::runtime_error&) {
    // Rethrown as it is, so that callers can still catch the more specific type; other standard
    // exceptions, such as std::logic_error, are converted below.
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
}

bool PageImporter::CanOpen(const std::string& path) {
  try {
    auto q = OpenQpdf(path);
    // Listing the pages makes a broken page tree count as a failure too. Page content is not
    // decoded, so Import can still fail on a file accepted here.
    QPDFPageDocumentHelper(*q).getAllPages();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace quarvel::pdf
