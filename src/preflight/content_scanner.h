// Reads a content stream as its bytes arrive: a qpdf pipeline that splits
// what it is given into operands and operators and hands each operator, with
// its operands, to a callback. Only the token being read is held, so content
// of any size is scanned in a small, fixed amount of memory and in one pass;
// the text of strings, arrays, dictionaries and inline picture data is passed
// over (each counts as one operand).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/Pipeline.hh>

namespace quarvel::preflight {

struct Operand {
  enum class Kind { Number, Name, Bool, Other };
  Kind kind = Kind::Other;
  double number = 0;
  std::string name;  // a name with its slash
  bool truth = false;
};

class ContentScanner final : public Pipeline {
 public:
  // Called for every operator; "EI" comes after an inline picture's data,
  // with no operands ("ID" carries the picture's dictionary as operands).
  using Operands = std::span<const Operand>;
  using OnOperator = std::function<void(std::string_view op, Operands operands)>;

  explicit ContentScanner(OnOperator onOperator);
  void write(unsigned char const* data, size_t len) override;
  // Ends the token being read: one content stream has ended (a page's
  // streams divide only between tokens). Operands carry over to the next.
  void finish() override;

 private:
  enum class State { Ground, Regular, Comment, Literal, Hex, AfterLess, AfterGreater, InlineData };
  void ground(unsigned char c);
  void endToken();
  // The next operand's place, or nullptr when it is not kept.
  Operand* next();
  // An array or dictionary begins or ends: its values are one operand.
  void enterGroup();
  void leaveGroup();
  void inlineData(unsigned char c);
  void endInline();

  OnOperator onOperator_;
  State state_ = State::Ground;
  std::string token_;
  // The operands so far are the first `used_`; the places after them are
  // kept for reuse, so that reading an operand allocates nothing.
  std::vector<Operand> operands_;
  size_t used_ = 0;
  int nesting_ = 0;       // open arrays and dictionaries
  int depth_ = 0;         // open parentheses of a literal string
  bool escaped_ = false;  // the last byte of a literal string was a backslash
  // Where the search for an inline picture's "EI" stands.
  bool afterSpace_ = false, sawE_ = false, sawEI_ = false;
};

}  // namespace quarvel::preflight
