/*
 * Collects drawing calls as content-stream text, page by page, and turns the pages into PDF
 * objects only when the document is written. Drawing calls flip y against the height of the last
 * page and append operators to its content; forms and layers also get a name in that page's
 * resources. Errors while drawing do not stop the caller: the first one is kept, later ones are
 * dropped, and Write returns it instead of producing output. The PDF version needed is gathered
 * along the way and set on the writer at the end.
 */
#include "pdf/sheet_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <set>

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/format.h"
#include "pdf/qpdf_util.h"

namespace quarvel::pdf {
namespace {

// Components are clamped to 0 to 255 before scaling, so 300 is written as 1 and -5 as 0.
std::string Color(int r, int g, int b, const char* op) {
  auto c = [](int v) { return PdfNumber(std::clamp(v, 0, 255) / 255.0); };
  return c(r) + " " + c(g) + " " + c(b) + " " + op;
}

// [/Separation /All /DeviceCMYK f]: f gives every process ink the tint, so
// that a full tint is 100 % on each plate.
QPDFObjectHandle RegistrationColourSpace(QPDF& doc) {
  QPDFObjectHandle tint = QPDFObjectHandle::parse(
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >>");
  QPDFObjectHandle space = QPDFObjectHandle::newArray();
  space.appendItem(QPDFObjectHandle::newName("/Separation"));
  space.appendItem(QPDFObjectHandle::newName("/All"));
  space.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
  space.appendItem(tint);
  // Made indirect so that the pages using it refer to one object instead of each carrying a copy.
  return doc.makeIndirectObject(space);
}

}  // namespace

std::string PdfNumber(double v) {
  // Catches tiny negative values too, which would otherwise be printed as -0.000000 and trimmed to
  // -0.
  if (std::fabs(v) < 5e-7) return "0";
  char buf[512];  // room for every finite double written in full
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // The point stops the loop above, so 10.000000 becomes 10 and keeps its own zero, while 0.500000
  // becomes 0.5.
  if (s.back() == '.') s.pop_back();
  return s;
}

SheetWriter::SheetWriter() : doc_(NewQpdf()) {}

SheetWriter::~SheetWriter() = default;

// Gives null and records a failure when there is no page, so callers test the result before using
// it. The pointer goes into pages_ and may dangle after the next AddPage.
SheetWriter::Page* SheetWriter::current() {
  if (pages_.empty()) {
    if (!firstFailure_) firstFailure_ = Error("no page to draw on");
    return nullptr;
  }
  return &pages_.back();
}

void SheetWriter::Emit(const std::string& op) {
  if (Page* p = current()) {
    p->content += op;
    p->content += '\n';
  }
}

// Without a page there is no height to flip against; the value is then of no use, as Emit records
// the failure and drops the operator.
double SheetWriter::Y(double y) const { return pages_.empty() ? -y : pages_.back().height - y; }

// The text is returned even for a value that is not finite; the recorded failure keeps it from
// being written out.
std::string SheetWriter::Num(double v) {
  if (!std::isfinite(v) && !firstFailure_) firstFailure_ = Error("표지에 쓸 수 없는 수가 있습니다");
  return PdfNumber(v);
}

void SheetWriter::AddPage(double width, double height) {
  if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) &&
      !firstFailure_) {
    firstFailure_ = Errorf("표지 용지 크기가 올바르지 않습니다: %v x %v pt", {width, height});
  }
  // The page is added even when its size was refused, so later calls still find a current page.
  Page p;
  p.width = width;
  p.height = height;
  p.xobjects = QPDFObjectHandle::newDictionary();
  p.properties = QPDFObjectHandle::newDictionary();
  pages_.push_back(std::move(p));
}

void SheetWriter::SetPageBoxes(const Box& trim, const Box& bleed) {
  Page* p = current();
  if (!p) return;
  auto inside = [p](const Box& b) {
    // The tolerance lets a box that meets the page edge pass despite rounding in its sums.
    const double eps = 1e-6;
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.w) &&
           std::isfinite(b.h) && b.w > 0 && b.h > 0 && b.x >= -eps && b.y >= -eps &&
           b.x + b.w <= p->width + eps && b.y + b.h <= p->height + eps;
  };
  if (!inside(trim) || !inside(bleed)) {
    if (!firstFailure_) firstFailure_ = Error("재단 영역이 용지를 벗어납니다");
    return;
  }
  p->trimBox = trim;
  p->bleedBox = bleed;
}

void SheetWriter::SetFillColor(int r, int g, int b) { Emit(Color(r, g, b, "rg")); }

void SheetWriter::SetStrokeColor(int r, int g, int b) { Emit(Color(r, g, b, "RG")); }

// The inks are not clamped as RGB components are, so the caller keeps them within 0 to 1.
void SheetWriter::SetFillCmyk(double c, double m, double y, double k) {
  Emit(Num(c) + " " + Num(m) + " " + Num(y) + " " + Num(k) + " k");
}

void SheetWriter::SetStrokeCmyk(double c, double m, double y, double k) {
  Emit(Num(c) + " " + Num(m) + " " + Num(y) + " " + Num(k) + " K");
}

void SheetWriter::SetStrokeRegistration() {
  Page* p = current();
  if (!p) return;
  // The colour space is made once per document, while the flag on the page decides whether its
  // resources name it.
  if (!registration_.isInitialized()) registration_ = RegistrationColourSpace(*doc_);
  p->usesRegistration = true;
  Emit("/All CS 1 SCN");
}

void SheetWriter::SetLineWidth(double width) { Emit(Num(width) + " w"); }

void SheetWriter::FillRect(double x, double y, double w, double h) {
  // PDF places a rectangle by its lower-left corner, hence y + h: on a page 300 high, y = 20 and h
  // = 50 give 230.
  Emit(Num(x) + " " + Num(Y(y + h)) + " " + Num(w) + " " + Num(h) +
       " re f");
}

void SheetWriter::Line(double x1, double y1, double x2, double y2) {
  Emit(Num(x1) + " " + Num(Y(y1)) + " m " + Num(x2) + " " +
       Num(Y(y2)) + " l S");
}

void SheetWriter::ClipRect(double x, double y, double w, double h) {
  Emit("q " + Num(x) + " " + Num(Y(y + h)) + " " + Num(w) + " " +
       Num(h) + " re W n");
}

// Writes the same operator as RestoreState, so clips and saved states have to be closed in the
// reverse order of opening.
void SheetWriter::EndClip() { Emit("Q"); }

void SheetWriter::SaveState() { Emit("q"); }

void SheetWriter::RestoreState() { Emit("Q"); }

void SheetWriter::RotateAbout(double degrees, double x, double y) {
  // Clockwise on the page is a negative angle in PDF's y-up space.
  double c = 0, s = 0;
  // fmod keeps the sign of its input, so -90 is moved to 270 and meets the exact case below.
  double q = std::fmod(degrees, 360.0);
  if (q < 0) q += 360.0;
  if (q == 0) {
    c = 1;
  } else if (q == 90) {
    s = -1;
  } else if (q == 180) {
    c = -1;
  } else if (q == 270) {
    s = 1;
  } else {
    double rad = -q * M_PI / 180.0;
    c = std::cos(rad);
    s = std::sin(rad);
  }
  // For 90 degrees about (100, 50) on a page 200 high, py is 150 and the matrix is 0 -1 1 0 -50
  // 250, which leaves (100, 150) where it is. No state is saved here: the turn lasts until the
  // caller restores one.
  double px = x, py = Y(y);
  // translate(p) * rotate * translate(-p)
  double e = px - c * px + s * py;
  double f = py - s * px - c * py;
  Emit(Num(c) + " " + Num(s) + " " + Num(-s) + " " + Num(c) + " " +
       Num(e) + " " + Num(f) + " cm");
}

void SheetWriter::BeginOptionalContent(QPDFObjectHandle group) {
  Page* p = current();
  if (!p) return;
  // Groups are told apart by object number, so `group` has to be an indirect object; direct ones
  // all share the number 0.
  const std::string id = group.getObjGen().unparse(' ');
  auto it = p->groups.find(id);
  if (it == p->groups.end()) {
    const std::string name = "/OC" + std::to_string(p->groups.size() + 1);
    p->properties.replaceKey(name, group);
    it = p->groups.emplace(id, name).first;
  }
  version_.Raise(kOptionalContentVersion);
  Emit("/OC " + it->second + " BDC");
}

void SheetWriter::EndOptionalContent() { Emit("EMC"); }

void SheetWriter::DrawTemplate(const PageTemplate& t, double x, double y, double w, double h) {
  Page* p = current();
  if (!p) return;
  // Checked before the divisions by the template's size below.
  if (t.width <= 0 || t.height <= 0 || !QPDFObjectHandle(t.form).isStream()) {
    if (!firstFailure_) firstFailure_ = Error("template without a size");
    return;
  }
  version_.Raise(t.version);
  QPDFObjectHandle form = t.form;
  std::string id = form.getObjGen().unparse(' ');
  // A form drawn again on the same page reuses its name; names start afresh on each page.
  auto it = p->names.find(id);
  if (it == p->names.end()) {
    std::string name = "/T" + std::to_string(p->names.size() + 1);
    p->xobjects.replaceKey(name, form);
    it = p->names.emplace(id, name).first;
  }
  // A 200 x 100 template drawn at (10, 20) into 100 x 50 on a page 300 high gets the matrix 0.5 0
  // 0 0.5 10 230.
  Emit("q " + Num(w / t.width) + " 0 0 " + Num(h / t.height) + " " + Num(x) +
       " " + Num(Y(y + h)) + " cm " + it->second + " Do Q");
}

std::vector<QPDFObjectHandle> SheetWriter::placedForms() const {
  std::vector<QPDFObjectHandle> forms;
  std::set<QPDFObjGen> seen;
  for (const Page& p : pages_) {
    for (auto [name, form] : QPDFObjectHandle(p.xobjects).ditems()) {
      // Pages keep separate dictionaries, so a form used on several pages turns up repeatedly and
      // is kept by its object number.
      if (seen.insert(form.getObjGen()).second) forms.push_back(form);
    }
  }
  return forms;
}

Status SheetWriter::Write(Pipeline& sink, const std::function<void(int percent)>& progress) {
  if (firstFailure_) return *firstFailure_;
  try {
    QPDFPageDocumentHelper helper(*doc_);
    for (Page& p : pages_) {
      QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
      if (!p.names.empty()) resources.replaceKey("/XObject", p.xobjects);
      if (!p.groups.empty()) resources.replaceKey("/Properties", p.properties);
      if (p.usesRegistration) {
        QPDFObjectHandle spaces = QPDFObjectHandle::newDictionary();
        // The key has to match the name that SetStrokeRegistration writes into the content.
        spaces.replaceKey("/All", registration_);
        resources.replaceKey("/ColorSpace", spaces);
      }
      QPDFObjectHandle page = doc_->makeIndirectObject(QPDFObjectHandle::newDictionary());
      page.replaceKey("/Type", shared_.Name("/Page"));
      page.replaceKey("/MediaBox", shared_.Rectangle({0, 0, p.width, p.height}));
      // Top-left boxes as PDF's bottom-left rectangles.
      auto rect = [&](const Box& b) {
        // The box (10, 20) of size 100 x 50 on a page 300 high becomes [10 230 110 280].
        return shared_.Rectangle({b.x, p.height - (b.y + b.h), b.x + b.w, p.height - b.y});
      };
      if (p.trimBox) page.replaceKey("/TrimBox", rect(*p.trimBox));
      if (p.bleedBox) page.replaceKey("/BleedBox", rect(*p.bleedBox));
      page.replaceKey("/Resources", resources);
      page.replaceKey("/Contents", QPDFObjectHandle::newStream(doc_.get(), p.content));
      helper.addPage(QPDFPageObjectHelper(page), false);
    }
    // The content now lives in the document's streams, so the collected text is released before
    // writing. From here on pageCount is 0 and placedForms is empty.
    pages_.clear();
    // Streams are written as they are: source streams keep their own
    // encoding (nothing is decoded or recompressed) and the sheet's content
    // streams stay uncompressed.
    QPDFWriter w(*doc_);
    w.setOutputPipeline(&sink);
    w.setDecodeLevel(qpdf_dl_none);
    w.setCompressStreams(false);
    // A forced version is written as given, while a minimum may still be raised by qpdf.
    if (fixed_) {
      w.forcePDFVersion(fixed_->Text());
    } else {
      w.setMinimumPDFVersion(version_.Text());
    }
    if (progress) {
      w.registerProgressReporter(
          std::make_shared<QPDFWriter::FunctionProgressReporter>(progress));
    }
    w.write();
    return Status::Ok();
  } catch (const std::exception& e) {
    return Errorf("표지 PDF를 쓰지 못했습니다: %w", {Error(e.what())});
  }
}

Result<std::string> SheetWriter::Serialise() {
  std::string bytes;
  Pl_String sink("serialised cover", nullptr, bytes);
  // On failure the bytes gathered so far are discarded and only the error is returned.
  if (Status s = Write(sink); !s) return s.error();
  return bytes;
}

}  // namespace quarvel::pdf
