// The page importer: brings one page of an existing PDF into a document that
// is being generated, as a reusable form XObject (a "template").
//
// Contract:
// - Import(path, pageNo) opens the source file with qpdf (or reuses a source
//   already opened for the same file, identified by device and inode), takes
//   page pageNo (1-based, counted among all pages) and builds a form XObject
//   in the output document:
//     /BBox    the page's /MediaBox (inherited through the page tree), as stored;
//     /Matrix  maps the media box onto [0 0 width height] with the page's own
//              /Rotate applied (clockwise, as a viewer turns the page), so the
//              template shows the page upright exactly as a viewer does;
//     content  the page's content streams, decoded, concatenated and stored
//              Flate-compressed (never larger in the output than decoded),
//              then its printed annotations (pdf/printed_annotations.h)
//              drawn over it, in a graphics state of their own;
//     /Resources and /Group copied with QPDF::copyForeignObject.
//   The page prints as its source prints it: the layers its drawing uses
//   are listed in the output's /OCProperties with their print state, and
//   forms off for printing are left out (pdf/print_layers.h). The template's
//   version is the least a document holding it declares (pdf/pdf_version.h).
//   The template's width and height are the media box's, exchanged for a
//   rotation of 90 or 270 degrees. Crop, trim, bleed and art boxes are ignored.
// - A page without a media box (none of its own and none inherited) gives a
//   template of size 0 x 0, which callers do not draw.
// - Every failure (unreadable or damaged file, page number out of range) is
//   raised as std::runtime_error (qpdf's own
//   exceptions are translated); content that decodes past
//   kMaxDecodedStreamBytes (the annotations' drawing counted in) raises
//   DecodeLimitExceeded (pdf/decode_limits.h),
//   found before more than that has been decoded. Nothing is written anywhere.
// - Image and font streams are copied lazily: qpdf reads them from the source
//   when the output is written, so the importer (which keeps the sources open)
//   must outlive the writing of the output document. The open source file
//   stays readable even after its path is removed.
// - It may hold temporary copies of sources (HoldCopy), removed when it ends.
// - Not thread-safe; one importer belongs to one output document.
//
// Drawing a template at a place and size is the sheet writer's job
// (pdf/sheet_writer.h: SheetWriter::DrawTemplate).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "core/pinned_files.h"
#include "pdf/pdf_version.h"
#include "pdf/print_layers.h"
#include "pdf/printed_page.h"
#include "pdf/shared_values.h"

namespace quarvel::pdf {

// A file's identity: device and inode.
using FileKey = std::pair<uint64_t, uint64_t>;

// One imported page.
struct PageTemplate {
  QPDFObjectHandle form;  // indirect form XObject in the output document
  double width = 0;       // points, as a viewer shows the page
  double height = 0;
  double mediaWidth = 0;  // points, the media box as stored (rotation not applied)
  double mediaHeight = 0;
  int rotate = 0;         // the page's own rotation, normalised to 0/90/180/270
  // The least version a document drawing the template declares: its
  // source's, raised for transparency and layers.
  PdfVersion version;
};

class PageImporter {
 public:
  // `output` is the document the templates go into; it must outlive the importer.
  explicit PageImporter(QPDF& output);
  ~PageImporter();
  PageImporter(const PageImporter&) = delete;
  PageImporter& operator=(const PageImporter&) = delete;

  // Imports page `pageNo` (1-based) of the PDF at `path`; raises on failure.
  PageTemplate Import(const std::string& path, int pageNo);

  // True when the importer can open the file as a PDF source (parses its
  // structure); never raises.
  static bool CanOpen(const std::string& path);

  // Sources held open for the job (core/pinned_files.h): imports of those
  // paths read the held files, not whatever their names lead to now.
  void ReadSourcesThrough(std::shared_ptr<const PinnedFiles> sources) {
    pinned_ = std::move(sources);
  }
  // A message with the held files' read paths written as their paths.
  std::string PinnedNamed(const std::string& text) const {
    return pinned_ ? pinned_->Named(text) : text;
  }
  // The held open file of `path`, or -1.
  int PinnedFileOf(const std::string& path) const {
    return pinned_ ? pinned_->OpenFileOf(path) : -1;
  }

  // The cover's layers: its pages' groups, and groups of its own drawing.
  CoverLayers& layers() { return layers_; }

  // True when a source opened so far is encrypted and its permissions do
  // not allow changing it (a PDF/X file is not to be made from it).
  bool AnySourceRestricted() const;

  // A temporary copy of the source file `original`, kept for later imports
  // of the same source and removed when the importer ends.
  void HoldCopy(const FileKey& original, const std::string& copy);
  // The held copy of `original`, or nullptr.
  const std::string* HeldCopy(const FileKey& original) const;

 private:
  QPDF& source(const std::string& path);
  // The pages of an open source, listed once per source (not once per import).
  const std::vector<QPDFPageObjectHelper>& pagesOf(QPDF& src);
  // A page as it prints, read once per source page.
  struct Printed {
    PrintedPage page;
    PdfVersion version;
  };
  Printed& printedOf(QPDF& src, QPDFPageObjectHelper& page, QPDFObjectHandle resources);
  // Lists the source's groups `groups` (already copied) in the cover's layers.
  void carryLayers(QPDF& src, const std::vector<QPDFObjectHandle>& groups);

  QPDF& out_;
  SharedValues shared_;
  std::map<FileKey, std::unique_ptr<QPDF>> byFile_;
  std::map<FileKey, std::string> heldCopies_;
  std::vector<std::unique_ptr<QPDF>> sources_;
  std::map<const QPDF*, std::vector<QPDFPageObjectHelper>> pages_;
  std::shared_ptr<const PinnedFiles> pinned_;
  CoverLayers layers_;
  std::map<std::pair<const QPDF*, QPDFObjGen>, Printed> printed_;
  std::map<const QPDF*, PdfVersion> versions_;
  std::map<const QPDF*, PrintStates> printStates_;
};

// Rotation normalised the way viewers treat /Rotate: modulo 360 into 0..359,
// and 0 for anything that is not a multiple of 90.
int NormalizeRotation(long long degrees);

}  // namespace quarvel::pdf
