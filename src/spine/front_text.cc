/*
 * Sorts the lines of a cover page into the four spine texts. Runs pass through Dedupe, GroupLines
 * and LineText, which drop double drawings, gather runs of about equal height on the page into
 * lines, and join each line from left to right. FrontTextFromRuns then tests each line's wording
 * for a date or subtitle before its position, so those two are recognised anywhere on the page.
 * Coordinates grow upwards, so a larger y is nearer the top.
 */
#include "spine/front_text.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>

namespace quarvel {
namespace {

// Body lines above this share of the page height (from the top) are the
// title; from the second down, the organization.
constexpr double kTitleBandEnd = 0.55;
// Body lines from 0.55 up to 0.7 belong to neither band and are dropped.
constexpr double kOrganizationBandStart = 0.7;

constexpr const char* kDash = "[-\\u2013\\u2014\\u2212]";

// Gives null for a pattern that does not compile; Matches then finds nothing and Replace returns
// its text unchanged.
std::unique_ptr<icu::RegexPattern> Compile(const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse{};
  std::unique_ptr<icu::RegexPattern> p(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parse, status));
  return U_SUCCESS(status) ? std::move(p) : nullptr;
}

// Searches anywhere in the text, so a pattern for the whole line must carry its own ^ and $. The
// matcher refers to `text` without copying it.
bool Matches(const icu::RegexPattern* pattern, const icu::UnicodeString& text) {
  if (!pattern) return false;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
  return U_SUCCESS(status) && m->find(status);
}

// `with` is a replacement template: $1 and $2 in it stand for captured groups.
std::string Replace(const std::string& text, const std::string& pattern, const std::string& with) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  auto p = Compile(pattern);
  if (!p) return text;
  std::unique_ptr<icu::RegexMatcher> m(p->matcher(u, status));
  icu::UnicodeString out = m->replaceAll(icu::UnicodeString::fromUTF8(with), status);
  std::string s;
  return U_SUCCESS(status) ? out.toUTF8String(s) : text;
}

std::string Trim(const std::string& text) { return Replace(text, "^\\s+|\\s+$", ""); }

// JavaScript's Math.round.
double RoundHalfUp(double v) { return std::floor(v + 0.5); }

struct Placed {
  std::string text;
  double x, y, h;
};

struct Line {
  std::vector<Placed> items;
  double y, height;
};

// The first run of each (text, y / 2, x / 3) cell: PDFs often draw text twice for a bold look.
std::vector<Placed> Dedupe(const std::vector<TextRun>& runs) {
  std::set<std::tuple<std::string, double, double>> seen;
  std::vector<Placed> out;
  for (const TextRun& run : runs) {
    // Fonts without a Unicode map for their space glyph give control characters.
    const std::string text = Trim(Replace(run.text, "[\\u0000-\\u001f\\u007f]", " "));
    if (text.empty()) continue;
    const double h = std::fabs(run.fontSize) > 0 ? std::fabs(run.fontSize) : std::fabs(run.h);
    // Two draws at y 700 and 700.4 share cell 350 and the second goes; 700 and 701 fall into cells
    // 350 and 351 and both stay, which LineText can still merge.
    if (!seen.insert({text, RoundHalfUp(run.y / 2), RoundHalfUp(run.x / 3)}).second) continue;
    out.push_back({text, run.x, run.y, h});
  }
  return out;
}

// Going from top to bottom, an item is compared with the newest line alone, so the sort has to
// come first.
std::vector<Line> GroupLines(std::vector<Placed> items) {
  std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
    return a.y != b.y ? a.y > b.y : a.x < b.x;
  });
  std::vector<Line> lines;
  for (const Placed& item : items) {
    if (!lines.empty()) {
      Line& last = lines.back();
      // At height 20 the tolerance is 8: after an item at y 700, one at 693 joins and moves the
      // mean to 696.5, so 690 joins too but 688 starts a new line.
      const double tolerance = std::max(3.0, 0.4 * (last.height != 0 ? last.height : item.h));
      if (std::fabs(item.y - last.y) <= tolerance) {
        last.items.push_back(item);
        double sum = 0;
        for (const Placed& i : last.items) sum += i.y;
        last.y = sum / static_cast<double>(last.items.size());
        last.height = std::max(last.height, item.h);
        continue;
      }
    }
    lines.push_back({{item}, item.y, item.h});
  }
  return lines;
}

std::string LineText(std::vector<Placed> items) {
  // Items arrive ordered by y first, so slightly uneven baselines would otherwise scramble the
  // words.
  std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
  std::string joined;
  const std::string* previous = nullptr;
  for (const Placed& item : items) {
    if (previous && item.text == *previous) continue;
    if (!joined.empty() || previous) joined += " ";
    joined += item.text;
    previous = &item.text;
  }
  // Closes the gap between a number and its unit: the runs "2024" and "년" give "2024년".
  return Trim(Replace(Replace(joined, "\\s+", " "), "([0-9]) (년|권)", "$1$2"));
}

std::string NormaliseSubtitle(const std::string& text) {
  const std::string dash(kDash);
  // Spaces go first so that spaced dashes form one run: "– 부제 목 —" becomes "-부제목-".
  return Replace(Replace(Replace(text, "\\s+", ""), "^" + dash + "+", "-"), dash + "+$", "-");
}

}  // namespace

std::optional<FrontText> FrontTextFromRuns(const std::vector<TextRun>& runs, double pageHeight) {
  static const auto date = Compile("^(19|20)[0-9]{2}\\s*[.\\u00b7\\u318d]\\s*[0-9]{1,2}\\s*[.\\u00b7\\u318d]?$");
  static const auto subtitle = Compile(std::string("(?s)^") + kDash + ".*" + kDash + "$");
  static const auto usable = Compile("[\\uac00-\\ud7a3A-Za-z0-9]");
  FrontText out;
  bool haveSubtitle = false, haveDate = false;
  std::vector<std::string> title, organization;
  for (const Line& line : GroupLines(Dedupe(runs))) {
    const std::string text = LineText(line.items);
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    // Drops ornaments; a bare row of dashes would otherwise pass as a subtitle.
    if (!Matches(usable.get(), u)) continue;
    // At height 800, y 600 gives 0.25 (title) and y 200 gives 0.75 (organization). Without a
    // usable height every body line counts as title.
    const double yRatio = pageHeight > 0 ? 1 - line.y / pageHeight : 0;
    if (Matches(date.get(), u)) {
      // A later date is discarded here and does not fall through to the title.
      if (!haveDate) out.date = text;
      haveDate = true;
    } else if (Matches(subtitle.get(), u)) {
      if (!haveSubtitle) out.subtitle = NormaliseSubtitle(text);
      haveSubtitle = true;
    } else if (yRatio < kTitleBandEnd) {
      title.push_back(text);
    } else if (yRatio >= kOrganizationBandStart) {
      organization.push_back(text);
    }
  }
  auto join = [](const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s;
  };
  out.title = join(title);
  out.organization = join(organization);
  for (const std::string* s : {&out.title, &out.subtitle, &out.date, &out.organization}) {
    if (!Trim(*s).empty()) return out;
  }
  return std::nullopt;
}

}  // namespace quarvel
