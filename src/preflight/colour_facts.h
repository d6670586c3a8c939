// What the colour of a content stream says to a press, gathered in the same
// one pass as the rest of the page's facts: the colour spaces its painting
// uses, its smallest text in colours that print on more than one plate, its
// thinnest line, and the most ink its four-colour fills put down.
//
// ColourTracker follows the graphics state's colours, line width and text
// state through the operators of one stream (q and Q included) and adds to
// its ColourFacts whenever something is painted.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/content_matrix.h"
#include "preflight/colour_spaces.h"
#include "preflight/content_scanner.h"

namespace quarvel::preflight {

inline constexpr double kNotSeen = std::numeric_limits<double>::infinity();

struct ColourFacts {
  uint32_t spaces = 0;             // SpaceBit of every space painted with
  std::vector<std::string> spots;  // spot colours painted with, each once
  // Points, as drawn on the page: the smallest text whose colour is a
  // four-colour black, the smallest whose colour prints on more than one
  // plate otherwise, the thinnest stroke (0: a hairline).
  double smallestRichBlackText = kNotSeen;
  double smallestManyPlateText = kNotSeen;
  double thinnestLine = kNotSeen;
  double mostInk = 0;  // percent: the largest total of a four-colour fill

  void AddSpace(const ColourSpace& space);
  void AddSpots(const std::vector<std::string>& names);
  // Adds what a form or pattern drew; its lengths are scaled by `scale`.
  void Merge(const ColourFacts& inner, double scale);
};

// How much lengths grow under a matrix (the square root of its area scale).
double Scale(const pdf::Matrix& m);

class ColourTracker {
 public:
  // `resources` names the stream's colour spaces, patterns and graphics
  // states; `pattern` gives the facts of a tiling pattern's own content
  // (nullptr when it cannot be read).
  using PatternFacts = std::function<const ColourFacts*(QPDFObjectHandle pattern)>;
  ColourTracker(QPDFObjectHandle resources, PatternFacts pattern);
  ~ColourTracker();

  // q and Q, in step with the matrix stack.
  void Save();
  void Restore();
  // Operators that set colour, line width or text state; others are ignored.
  void Set(std::string_view op, ContentScanner::Operands operands);
  // The font size of a Tf.
  void FontSize(double size) { state_.back().fontSize = size; }
  // A painting operator (a path's stroke or fill, text shown, a shading)
  // under the current matrix.
  void Paint(std::string_view op, const pdf::Matrix& ctm, ContentScanner::Operands operands);
  // A stencil mask drawn: it paints in the fill colour.
  void PaintMask();
  // An inline picture's colour space: a device name or a resource's.
  ColourSpace InlinePictureSpace(const Operand& space);

  ColourFacts& facts() { return facts_; }

 private:
  struct Colour {
    const ColourSpace* space = nullptr;
    float values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int count = 1;
    const ColourFacts* pattern = nullptr;  // a tiling pattern's own content
    const ColourSpace* shading = nullptr;  // a shading pattern's space
  };
  struct State {
    Colour fill, stroke;
    double lineWidth = 1;
    double fontSize = 0;
    int render = 0;  // text rendering mode
  };

  const ColourSpace* Named(const std::string& name);
  const ColourSpace* Keep(const std::string& key, ColourSpace space);
  void SetSpace(Colour& c, const Operand& name);
  void SetValues(Colour& c, ContentScanner::Operands operands);
  void SetDevice(Colour& c, const ColourSpace* space, ContentScanner::Operands operands);
  void Use(const Colour& c);
  void Fill(const Colour& c);
  void Text(const pdf::Matrix& ctm);
  void GraphicsState(const std::string& name);

  QPDFObjectHandle resources_;
  PatternFacts pattern_;
  std::vector<State> state_;
  std::map<std::string, ColourSpace> named_;  // resource spaces, read once
  pdf::Matrix text_;  // the text matrix's scale part
  ColourFacts facts_;
};

}  // namespace quarvel::preflight
