#include "preflight/content_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace quarvel::preflight {
namespace {

// Longer tokens are real numbers, names or operators of no use to a reader:
// their end is kept to, their text cut.
constexpr size_t kMaxToken = 256;
// More operands than any operator takes are dropped.
constexpr size_t kMaxOperands = 64;
// Keeps nesting_ from overflowing on input with endless opening brackets; openers beyond it are
// not counted.
constexpr int kMaxNesting = 1 << 20;

// kRegular has to stay 0: MakeClasses marks just the blanks and delimiters and leaves the other
// bytes at their zero value.
enum CharClass : unsigned char { kRegular, kSpace, kDelimiter };

constexpr std::array<unsigned char, 256> MakeClasses() {
  std::array<unsigned char, 256> c{};
  for (char s : {'\0', '\t', '\n', '\f', '\r', ' '}) c[static_cast<unsigned char>(s)] = kSpace;
  for (char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) c[static_cast<unsigned char>(d)] = kDelimiter;
  return c;
}
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

bool IsSpace(unsigned char c) { return kClasses[c] == kSpace; }
bool IsDelimiter(unsigned char c) { return kClasses[c] == kDelimiter; }

// A PDF number: optional sign, digits, at most one point, at least one digit.
// Up to 18 digits are summed as an integer and scaled once at the end; longer
// numbers (which no real content writes) digit by digit.
bool ParseNumber(const std::string& s, double& out) {
  static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t start = i;
  uint64_t whole = 0;
  int count = 0, after = -1;  // after: digits past the point, -1 before it
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      ++count;
      if (after >= 0) ++after;
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
    } else if (c == '.' && after < 0) {
      after = 0;
    } else {
      return false;
    }
  }
  // A sign or a point alone is no number. On failure out stays as it was.
  if (count == 0) return false;
  double value = 0;
  // "-12.50" gives whole 1250 and after 2, so the value is 1250 / 100 = 12.5, negated at the end.
  // Up to 18 digits fit in 64 bits; with more, whole may wrap and is not used.
  if (count <= 18) {
    value = static_cast<double>(whole) / kTens[std::max(after, 0)];
  } else {
    double scale = 1;
    bool point = false;
    for (size_t k = start; k < s.size(); ++k) {
      if (s[k] == '.') {
        point = true;
      } else if (point) {
        scale /= 10;
        value += (s[k] - '0') * scale;
      } else {
        value = value * 10 + (s[k] - '0');
      }
    }
  }
  out = negative ? -value : value;
  return true;
}

}  // namespace

// There is no next pipeline: the scanner ends the chain, and its results leave through the
// callback.
ContentScanner::ContentScanner(OnOperator onOperator)
    : Pipeline("content scanner", nullptr), onOperator_(std::move(onOperator)) {}

void ContentScanner::write(unsigned char const* data, size_t len) {
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = data[i];
    switch (state_) {
      case State::Ground:
        ground(c);
        break;
      case State::Regular: {
        // The rest of the token at once, then the byte that ends it.
        size_t end = i;
        while (end < len && kClasses[data[end]] == kRegular) ++end;
        if (token_.size() < kMaxToken) {
          token_.append(reinterpret_cast<const char*>(data + i), std::min(end - i, kMaxToken - token_.size()));
        }
        // The token may go on in the next block, so it is not ended here; the next write resumes
        // in this state.
        if (end == len) return;
        i = end;
        c = data[i];
        endToken();
        // "ID" ends at the one blank before the picture's data.
        if (state_ == State::InlineData) {
          // A byte other than a blank already belongs to the picture's data and must not be lost.
          if (!IsSpace(c)) inlineData(c);
        } else {
          // The byte that ended the token may itself begin something, as the bracket in "/F1["
          // does.
          ground(c);
        }
        break;
      }
      case State::Comment:
        if (c == '\r' || c == '\n') state_ = State::Ground;
        break;
      case State::Literal:
        // The byte after a backslash is passed over unseen, so an escaped parenthesis does not
        // change depth_.
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '(') {
          ++depth_;
        } else if (c == ')' && --depth_ == 0) {
          // "(a(b)c)" takes depth_ through 1, 2, 1 and 0 and ends here, at its last parenthesis.
          state_ = State::Ground;
          if (Operand* o = next()) o->kind = Operand::Kind::Other;
        }
        break;
      case State::Hex:
        if (c == '>') {
          state_ = State::Ground;
          if (Operand* o = next()) o->kind = Operand::Kind::Other;
        }
        break;
      case State::AfterLess:
        if (c == '<') {
          state_ = State::Ground;
          enterGroup();
        } else if (c == '>') {
          state_ = State::Ground;
          if (Operand* o = next()) o->kind = Operand::Kind::Other;
        } else {
          // The byte just read already belongs to the hex string, whose content is not kept, so it
          // is dropped.
          state_ = State::Hex;
        }
        break;
      case State::AfterGreater:
        state_ = State::Ground;
        if (c == '>') {
          leaveGroup();
        } else {
          // A lone ">" is ignored, but the byte after it may start a token and is read afresh.
          ground(c);
        }
        break;
      case State::InlineData:
        inlineData(c);
        break;
    }
  }
}

void ContentScanner::finish() {
  if (state_ == State::Regular) {
    endToken();
  } else if (state_ == State::InlineData && sawEI_) {
    endInline();
  }
  // Inline picture data goes on into the next stream, whereas an unfinished string or comment is
  // given up. nesting_ is left alone, so an open array carries over too.
  if (state_ != State::InlineData) state_ = State::Ground;
}

void ContentScanner::ground(unsigned char c) {
  if (IsSpace(c)) return;
  switch (c) {
    case '%':
      state_ = State::Comment;
      return;
    case '(':
      state_ = State::Literal;
      depth_ = 1;
      escaped_ = false;
      return;
    case '<':
      state_ = State::AfterLess;
      return;
    case '>':
      state_ = State::AfterGreater;
      return;
    case '[':
    case '{':
      enterGroup();
      return;
    case ']':
    case '}':
      leaveGroup();
      return;
    case ')':
      return;  // a stray parenthesis
    default:
      token_.assign(1, static_cast<char>(c));
      state_ = State::Regular;
  }
}

void ContentScanner::endToken() {
  state_ = State::Ground;
  if (token_.empty()) return;
  const char first = token_[0];
  if (first == '/') {
    if (Operand* o = next()) {
      o->kind = Operand::Kind::Name;
      o->name = token_;
    }
  } else if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
    double value = 0;
    // A malformed number such as "1-2" is dropped: it becomes neither an operand nor an operator.
    if (ParseNumber(token_, value)) {
      if (Operand* o = next()) {
        o->kind = Operand::Kind::Number;
        o->number = value;
      }
    }
  } else if ((first == 't' && token_ == "true") || (first == 'f' && token_ == "false")) {
    if (Operand* o = next()) {
      o->kind = Operand::Kind::Bool;
      o->truth = first == 't';
    }
  } else if (first == 'n' && token_ == "null") {
    if (Operand* o = next()) o->kind = Operand::Kind::Other;
  } else if (nesting_ == 0) {  // no operator inside an array or dictionary
    // The operator's text and its operands point into members that are reused right afterwards, so
    // the callback must copy whatever it wants to keep.
    onOperator_(std::string_view(token_), Operands(operands_.data(), used_));
    used_ = 0;
    if (token_.size() == 2 && first == 'I' && token_[1] == 'D') {
      state_ = State::InlineData;
      // The blank after "ID" also serves as the blank before "EI", so a picture without data is
      // ended too.
      afterSpace_ = true;
      sawE_ = sawEI_ = false;
    }
  }
  token_.clear();
}

// Gives nullptr inside a group and once kMaxOperands is reached, so callers must test the result.
// A reused place keeps its old name, number and truth, which means that readers must check kind
// first. The pointer holds until the next call, since operands_ may grow and move.
Operand* ContentScanner::next() {
  if (nesting_ > 0 || used_ >= kMaxOperands) return nullptr;
  if (used_ == operands_.size()) operands_.emplace_back();
  return &operands_[used_++];
}

void ContentScanner::enterGroup() {
  if (nesting_ < kMaxNesting) ++nesting_;
}

void ContentScanner::leaveGroup() {
  if (nesting_ > 0 && --nesting_ == 0) {
    // next gives a place because nesting_ is back at 0. In "[1 [2] 3] 0 d" the count goes 1, 2, 1,
    // 0, and d receives two operands: one Other and the number 0.
    if (Operand* o = next()) o->kind = Operand::Kind::Other;
  }
}

// The data of an inline picture ends at a blank, "EI" and a blank or
// delimiter, as readers find it.
void ContentScanner::inlineData(unsigned char c) {
  if (sawEI_) {
    sawEI_ = false;
    if (IsSpace(c) || IsDelimiter(c)) {
      endInline();
      // The ending byte may be a delimiter that opens the next token, so it is read again as
      // content.
      ground(c);
      return;
    }
  }
  if (sawE_) {
    sawE_ = false;
    if (c == 'I') {
      sawEI_ = true;
      return;
    }
  }
  if (afterSpace_ && c == 'E') {
    sawE_ = true;
    afterSpace_ = false;
    return;
  }
  afterSpace_ = IsSpace(c);
}

void ContentScanner::endInline() {
  state_ = State::Ground;
  sawE_ = sawEI_ = false;
  used_ = 0;
  onOperator_("EI", Operands());
}

}  // namespace quarvel::preflight
