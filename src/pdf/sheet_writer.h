// The sheet writer: a small PDF generator on qpdf for cover sheets and crop
// pages. Positions and lengths are points measured from the current page's
// top-left corner, x to the right and y downwards; the writer turns them into
// PDF's bottom-left coordinates. Numbers are written with six decimals, so
// positions are exact to a millionth of a point.
//
// Drawing calls go to the page added last; calling one before the first
// AddPage is recorded as the document's first failure, which Serialise
// reports. Templates come from a PageImporter built on document().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/Pipeline.hh>

#include "core/error.h"
#include "pdf/page_importer.h"
#include "pdf/pdf_version.h"
#include "pdf/shared_values.h"

namespace quarvel::pdf {

// A rectangle on a page: top-left corner (x, y downwards) and size, points.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

class SheetWriter {
 public:
  SheetWriter();
  ~SheetWriter();
  SheetWriter(const SheetWriter&) = delete;
  SheetWriter& operator=(const SheetWriter&) = delete;

  // The output document, for a PageImporter to import into.
  QPDF& document() { return *doc_; }

  // Adds a page of `width` x `height` points; it becomes the current page.
  // A size that is not a positive finite number is recorded as a failure.
  void AddPage(double width, double height);
  size_t pageCount() const { return pages_.size(); }

  // Gives the current page a /TrimBox (where the sheet is cut) and a
  // /BleedBox (how far the artwork may reach beyond it), written beside its
  // /MediaBox. Boxes outside the page or without area are recorded as a
  // failure.
  void SetPageBoxes(const Box& trim, const Box& bleed);

  // Colours as red, green, blue from 0 to 255.
  void SetFillColor(int r, int g, int b);
  void SetStrokeColor(int r, int g, int b);
  // Process colours in DeviceCMYK, each ink from 0 to 1.
  void SetFillCmyk(double c, double m, double y, double k);
  void SetStrokeCmyk(double c, double m, double y, double k);
  // Strokes in the registration colour: the Separation "All" at full tint,
  // which prints on every plate (cut and fold marks) and looks black.
  void SetStrokeRegistration();
  void SetLineWidth(double width);

  // A filled rectangle with its top-left corner at (x, y).
  void FillRect(double x, double y, double w, double h);
  // A stroked straight line.
  void Line(double x1, double y1, double x2, double y2);

  // Saves the graphics state and clips to the rectangle (nothing is drawn);
  // EndClip restores the state saved by the matching ClipRect.
  void ClipRect(double x, double y, double w, double h);
  void EndClip();

  void SaveState();
  void RestoreState();
  // Turns everything drawn afterwards by `degrees` clockwise (as seen on the
  // page) about (x, y). Quarter turns use exact matrices.
  void RotateAbout(double degrees, double x, double y);

  // Marks what is drawn until EndOptionalContent as content of the optional
  // content group `group` (pdf/print_layers.h), so that a viewer can
  // hide it: /OC marked content named in the page's /Properties.
  void BeginOptionalContent(QPDFObjectHandle group);
  void EndOptionalContent();

  // Draws a template so that the upright page fills the box with its top-left
  // corner at (x, y), `w` wide and `h` high, under the current transformation
  // and clipping.
  void DrawTemplate(const PageTemplate& t, double x, double y, double w, double h);

  // The cover's header version is the highest of what it holds: every drawn
  // template raises it to its own (PageTemplate::version); anything else
  // the document needs (an output standard, say) raises it here.
  void RequireVersion(const PdfVersion& v) { version_.Raise(v); }
  // Declares exactly `v` whatever the content asks: a standard that names its
  // version (PDF/X-4: 1.6) is met by the header, content of later versions
  // being what that standard allows.
  void FixVersion(const PdfVersion& v) { fixed_ = v; }
  const PdfVersion& version() const { return version_; }

  // The forms drawn on the sheets so far (templates and barcodes), each once.
  std::vector<QPDFObjectHandle> placedForms() const;

  // Writes the whole document into `sink` (every stream as it is: imported
  // streams keep their encoding, content streams are not compressed); the
  // document is written as it is produced, nothing of it is collected. The
  // first failure of any drawing call (before anything is written), or of
  // writing, is returned. Finishes the sheets: call it once. `progress`, when
  // given, is told the approximate per cent written (0 to 100) as it grows.
  Status Write(Pipeline& sink, const std::function<void(int percent)>& progress = {});
  // Write into memory, for small documents.
  Result<std::string> Serialise();

 private:
  struct Page {
    double width = 0, height = 0;
    std::string content;
    std::optional<Box> trimBox, bleedBox;
    QPDFObjectHandle xobjects;  // the page's /XObject resource dictionary
    std::map<std::string, std::string> names;  // form's object id -> resource name
    QPDFObjectHandle properties;  // the page's /Properties: optional content groups
    std::map<std::string, std::string> groups;  // group's object id -> resource name
    bool usesRegistration = false;  // the page names /All in its /ColorSpace
  };
  Page* current();
  void Emit(const std::string& op);
  double Y(double y) const;  // top-left y to PDF y on the current page
  // PdfNumber of a value; a value that is not finite is recorded as a failure.
  std::string Num(double v);

  std::unique_ptr<QPDF> doc_;
  SharedValues shared_;
  std::vector<Page> pages_;
  QPDFObjectHandle registration_;  // the /All colour space, made on first use
  std::optional<Error> firstFailure_;
  PdfVersion version_;
  std::optional<PdfVersion> fixed_;
};

// Formats a number for a content stream: six decimals, trailing zeros dropped.
std::string PdfNumber(double v);

}  // namespace quarvel::pdf
