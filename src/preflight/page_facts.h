// What preflight needs to know of one source page, read with qpdf without
// rendering: its boxes and turn, the pictures drawn on it with the size at
// which each is drawn, the fonts its text uses, whether it paints at all and
// what its colours say to a press (colour_facts.h).
// The content is scanned as it is decoded (content_scanner.h), never held
// whole, and decodes no further than pdf/decode_limits.h allows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/font_embedding.h"
#include "preflight/colour_facts.h"

namespace quarvel::pdf {
class PrintStates;
}  // namespace quarvel::pdf

namespace quarvel::preflight {

// A rectangle in the page's own coordinates (points, lower-left origin).
struct PageRect {
  double llx = 0, lly = 0, urx = 0, ury = 0;
  double width() const { return urx - llx; }
  double height() const { return ury - lly; }
};

// One drawing of a picture: its pixels and the size it covers on the page.
struct PlacedPicture {
  std::string name;        // resource name ("Im1"), "inline" for inline pictures
  int pixelsWide = 0, pixelsHigh = 0;
  double drawnWide = 0, drawnHigh = 0;  // points: lengths of the picture's edges
  bool rgb = false;       // its colour space is an RGB one
  double inkPercent = 0;  // four-colour pictures: the most ink sampled
  // The lower of its two effective resolutions, in dots per inch.
  double EffectiveDpi() const;
};

struct UsedFont {
  std::string name;  // /BaseFont without the slash, else the resource name
  bool embedded = false;
};

struct PageFacts {
  PageRect media;
  std::optional<PageRect> trim, bleed;  // as the page gives them
  int turns = 0;  // the page's /Rotate in clockwise quarter turns
  std::vector<PlacedPicture> pictures;  // every drawing, forms included
  std::vector<UsedFont> fonts;          // each font selected by the text, once
  // Some operator of the content (forms included) paints: a stroke, a
  // fill, a shading, text or a picture.
  bool paints = false;
  ColourFacts colour;  // forms and tiling patterns included
  // The content unpacks to more than kMaxDecodedStreamBytes: it was read
  // only that far.
  bool overDecodeLimit = false;
  // Width and height as a viewer shows the page (media box after /Rotate).
  double ShownWidth() const { return turns % 2 ? media.height() : media.width(); }
  double ShownHeight() const { return turns % 2 ? media.width() : media.height(); }
};

// What the forms of one document draw, kept while its pages are read: a form
// drawn many times, or on many pages, is read once.
class FormMemo {
 public:
  FormMemo();
  ~FormMemo();
  FormMemo(const FormMemo&) = delete;
  FormMemo& operator=(const FormMemo&) = delete;
  struct Forms;
  std::unique_ptr<Forms> forms;
  // Which of the document's layers print (its owner's); without it every
  // layer does. Content of layers that do not print gives no colour facts
  // and no pictures: the cover leaves it out.
  const pdf::PrintStates* prints = nullptr;
};

// Reads a page; content that cannot be parsed ends the walk where it fails
// (what was seen so far stays). Raises only for a page without a media box.
// `memo` (of the page's document) may be shared by the reads of its pages.
PageFacts ReadPageFacts(QPDFPageObjectHelper page, FormMemo* memo = nullptr);

using pdf::FontIsEmbedded;

}  // namespace quarvel::preflight
