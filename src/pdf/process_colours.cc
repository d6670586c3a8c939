/*
 * Parses a PDF held in memory, attaches a token filter to the page contents and to the forms
 * reachable from their resources, and writes the result to a string. The filters run while
 * QPDFWriter pulls the streams, so attaching them rewrites nothing until the write. Each stream
 * gets a filter object of its own, because a filter carries operands from one token to the next.
 * One set of visited forms serves the whole document, so a form shared by several pages is
 * filtered once.
 */
#include "pdf/process_colours.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf/qpdf_util.h"
#include "pdf/sheet_writer.h"

namespace quarvel::pdf {
namespace {

// Keeps the numbers before an operator until the operator shows whether they
// are an RGB or grey colour to rewrite.
class ColourFilter final : public QPDFObjectHandle::TokenFilter {
 public:
  // For `1 0 0 rg` the three numbers and the spaces after them are held, the word arrives with
  // three values, and `0 1 1 0 k` goes out in their place. For `1 0 0 1 5 5 cm` the word is no
  // colour operator, so the held tokens go out unchanged and in order before it.
  void handleToken(const QPDFTokenizer::Token& t) override {
    const auto type = t.getType();
    if (type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) {
      held_.push_back(t);
      values_.push_back(std::stod(t.getValue()));
      return;
    }
    // A space is held only behind a number, since it is dropped with the operands if they are
    // rewritten.
    if (type == QPDFTokenizer::tt_space && !held_.empty()) {
      held_.push_back(t);
      return;
    }
    if (type == QPDFTokenizer::tt_word && Rewrite(t.getValue())) return;
    Flush();
    writeToken(t);
  }
  void handleEOF() override { Flush(); }

 private:
  bool Rewrite(const std::string& op) {
    const bool rgb = op == "rg" || op == "RG";
    const bool grey = op == "g" || op == "G";
    // A count other than the operator's own leaves the tokens as they were, and keeps the indexing
    // below within values_.
    if ((!rgb && !grey) || values_.size() != (rgb ? 3u : 1u)) return false;
    const Cmyk c = rgb ? CmykOfRgb(values_[0], values_[1], values_[2])
                       : CmykOfRgb(values_[0], values_[0], values_[0]);
    const bool stroke = op == "RG" || op == "G";
    write(PdfNumber(c.c) + " " + PdfNumber(c.m) + " " + PdfNumber(c.y) + " " + PdfNumber(c.k) +
          (stroke ? " K" : " k"));
    held_.clear();
    values_.clear();
    return true;
  }
  void Flush() {
    for (const auto& t : held_) writeToken(t);
    held_.clear();
    values_.clear();
  }
  std::vector<QPDFTokenizer::Token> held_;
  std::vector<double> values_;
};

// A transparency group of `owner` blends in DeviceCMYK instead of its own space.
void BlendInCmyk(QPDFObjectHandle owner) {
  QPDFObjectHandle group = owner.getKey("/Group");
  if (group.isDictionary() && group.hasKey("/CS")) {
    group.replaceKey("/CS", QPDFObjectHandle::newName("/DeviceCMYK"));
  }
}

// Filters the forms of `resources` and, through theirs, the forms they draw.
void FilterForms(QPDFObjectHandle resources, std::set<QPDFObjGen>& seen) {
  if (!resources.isDictionary()) return;
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return;
  for (auto [name, x] : xobjects.ditems()) {
    QPDFObjectHandle form = x;
    if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
    // Marked before descending, so forms that refer to each other end the recursion.
    if (!seen.insert(form.getObjGen()).second) continue;
    form.addTokenFilter(std::make_shared<ColourFilter>());
    BlendInCmyk(form.getDict());
    FilterForms(form.getDict().getKey("/Resources"), seen);
  }
}

}  // namespace

Cmyk CmykOfRgb(double r, double g, double b) {
  auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  r = unit(r);
  g = unit(g);
  b = unit(b);
  // For (0.2, 0.4, 0.4) k is 0.6 and rest 0.4, which gives (0.5, 0, 0, 0.6).
  const double k = 1 - std::max({r, g, b});
  // Black would leave rest at 0, so it returns before the division.
  if (k >= 1) return {0, 0, 0, 1};
  const double rest = 1 - k;
  return {(rest - r) / rest, (rest - g) / rest, (rest - b) / rest, k};
}

Result<std::string> InProcessColours(const std::string& pdf) {
  try {
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->processMemoryFile("generated", pdf.data(), pdf.size());
    std::set<QPDFObjGen> seen;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*q).getAllPages()) {
      page.addContentTokenFilter(std::make_shared<ColourFilter>());
      BlendInCmyk(page.getObjectHandle());
      FilterForms(page.getAttribute("/Resources", false), seen);
    }
    // The identifier is made from the document; without the writer's clock
    // in it, the same drawing gives the same file.
    QPDFObjectHandle info = q->getTrailer().getKey("/Info");
    if (info.isDictionary()) {
      info.removeKey("/CreationDate");
      info.removeKey("/ModDate");
    }
    std::string out;
    Pl_String sink("process colours", nullptr, out);
    QPDFWriter w(*q);
    w.setOutputPipeline(&sink);
    w.setCompressStreams(true);
    w.setDecodeLevel(qpdf_dl_generalized);
    w.setDeterministicID(true);
    w.write();
    return out;
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

}  // namespace quarvel::pdf
