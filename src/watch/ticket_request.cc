/*
 * Turns a ticket file into the decoded parameters of one cover request. ReadTicketRequest picks
 * the way by the ticket's name: a settings document is read, checked by DocumentTicketSupported
 * and rebuilt as request JSON by CoverRequestFromDocument, while a request ticket is parsed and
 * has its page paths made absolute. Both ways end in the same decoding step, so a built request
 * meets the same checks as a written one. On the document way, loose JSON is first brought into
 * set and page records, in which JSON null stands for an empty slot. Front text comes through a
 * callback that may be left out.
 */
#include "watch/ticket_request.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <tuple>

#include "app/operation_table.h"
#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "net/host_requests.h"
#include "render/page_text_reader.h"
#include "services/settings_document.h"
#include "services/settings_files.h"

namespace quarvel {
namespace {

// The output setting defaults of the window's fields.
struct FieldDefaults {
  // Bleed and the spine offsets default to 0, so the rule of FieldNumber that 0 means "use the
  // default" changes nothing for them; for the other fields a document cannot ask for 0.
  static constexpr double kBleed = 0, kCropGap = 3, kPaperW = 470, kPaperH = 315;
  static constexpr double kTopMargin = 3, kRightMargin = 5, kSpineX = 0, kSpineY = 0;
  static constexpr double kCropW = 210, kCropH = 297;
  static constexpr double kMarkWidth = 0.5, kMarkLen = 3, kThickness = 10;
};
using D = FieldDefaults;
// The case parameters' defaults: the request's own.
const CoverParams kFormDefaults;

bool IsNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
// A key holding null counts as absent, so it falls back as a missing key does. The contains() test
// must come first: operator[] on a const object needs the key to exist.
bool Present(const Json& o, const char* key) { return o.contains(key) && !o[key].is_null(); }
// Gives null for a missing key and for a value that is no object, so callers can test the type of
// the result directly. The result refers into `o` (or to the static null), so `o` must outlive it.
const Json& Member(const Json& o, const char* key) {
  static const Json kNull;
  return o.is_object() && o.contains(key) ? o[key] : kNull;
}

// A value as a condition is read in the page's script: 0, "", null and false are false.
bool Truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0 && !std::isnan(v.get<double>());
  // Only the empty text is false; "0" and "false" are true, as in a script. Arrays and objects
  // reach the last line and are true as well.
  if (v.is_string()) return !v.get<std::string>().empty();
  return !v.is_null();
}

// A loaded number put into its field and read back: the default when it is
// no number or 0.
double FieldNumber(const Json& v, double fallback) {
  // Text is not converted here: 470 is kept, but "470" gives the fallback. Negative numbers pass.
  return IsNumber(v) && v.get<double>() != 0 ? v.get<double>() : fallback;
}

// A crop mark member: a number or a text holding only a number; 0 or none gives the default.
double MarkNumber(const Json& v, double fallback) {
  double n = 0;
  if (IsNumber(v)) {
    n = v.get<double>();
  } else if (v.is_string()) {
    const std::string t(TrimSpace(v.get<std::string>()));
    char* end = nullptr;
    n = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    // The whole trimmed text must have been used up: " 0.5 " gives 0.5, "0.5pt" gives the
    // fallback. The empty test comes first because `end` is still null then.
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(n)) n = 0;
  }
  return n != 0 ? n : fallback;
}

double NonZeroOr(double n, double fallback) { return std::isfinite(n) && n != 0 ? n : fallback; }

// A case parameter as the window reads it from a document: a number, or the
// leading number of a text ("12mm" reads 12; 0 stays 0); else the default.
double CaseNumber(const Json& v, double fallback) {
  if (IsNumber(v)) return v.get<double>();
  if (!v.is_string()) return fallback;
  static const std::regex kLeadingNumber(R"(^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+))");
  const std::string text = v.get<std::string>();
  std::smatch m;
  if (!std::regex_search(text, m, kLeadingNumber)) return fallback;
  // Only the matched part is converted, so strtod cannot take in forms the pattern leaves out:
  // "0x10" matches "0" and reads 0, where strtod on the whole text would read hexadecimal.
  const double n = std::strtod(m.str(0).c_str(), nullptr);
  return std::isfinite(n) ? n : fallback;
}

// One slot's page as the window keeps it from a page entry; null when it names no file.
Json PageFromEntry(const Json& raw, const std::string& folder) {
  // The nullptr becomes JSON null, the mark of an empty slot that the callers test with is_null().
  if (!raw.is_object() || !Member(raw, "filePath").is_string()) return nullptr;
  std::string path = raw["filePath"].get<std::string>();
  if (path.empty()) return nullptr;
  // "None" is the marker of a blank page, not a file name, so it must not be joined to the folder.
  if (path != "None" && path.front() != '/') path = JoinPath(folder, path);
  // A size of 0 is kept at this stage; ItemOfPage and BlankBack replace it when they use the page.
  auto num = [&](const char* key, double fallback) {
    return IsNumber(Member(raw, key)) ? raw[key].get<double>() : fallback;
  };
  // Every key is always written with a fixed type, and later steps read them without checking.
  // Comparing with Json(true) accepts only the boolean: 1 or "true" leaves isAutoSpine false.
  return Json{{"pageNo", num("pageNo", 0)},
              {"filePath", path},
              {"widthMM", num("widthMM", 210)},
              {"heightMM", num("heightMM", 297)},
              {"label", Member(raw, "label").is_string() ? raw["label"].get<std::string>() : ""},
              {"isAutoSpine", Member(raw, "isAutoSpine") == Json(true)},
              {"isBlank", path == "None"}};
}

// One of the three signs is enough. A null slot is empty rather than blank and gives false.
bool IsBlankPage(const Json& p) {
  return !p.is_null() && (p["isBlank"] == Json(true) || p["filePath"] == "None" || p["label"] == "blank");
}

Json ItemOfPage(const Json& p, double angle);

// The request's item of a slot; an empty slot is a blank page.
Json ItemFromPage(const Json& p, double angle, const std::optional<FrontText>& text) {
  Json item = ItemOfPage(p, angle);
  // The auto keys are added only when text was read, so an item without them differs from one
  // whose title is an empty text.
  if (text) {
    item["autoTitle"] = text->title;
    item["autoSubtitle"] = text->subtitle;
    item["autoDate"] = text->date;
    item["autoOrganization"] = text->organization;
  }
  return item;
}

// A null slot gives a blank A4 page that still carries the slot's turn. A page that is not null
// must come from PageFromEntry or BlankBack, since its keys are read unchecked.
Json ItemOfPage(const Json& p, double angle) {
  if (p.is_null()) {
    return Json{{"pageNo", 0}, {"pageLabel", "blank"}, {"widthMM", 210}, {"heightMM", 297},
                {"rotate", angle}, {"filePath", "None"}};
  }
  // Page numbers become whole and not negative: 3.7 gives 3, -2 gives 0.
  const double pageNo = std::max(0.0, std::trunc(p["pageNo"].get<double>()));
  std::string label = p["label"].get<std::string>();
  if (label.empty()) {
    label = Format("%d", {static_cast<long long>(pageNo)});
    // Pads to five digits: page 7 is labelled "00007", while 123456 stays as it is. The size test
    // is needed because 5 - size() is unsigned and would wrap for longer numbers.
    if (label.size() < 5) label.insert(0, 5 - label.size(), '0');
  }
  const std::string path = p["filePath"].get<std::string>();
  return Json{{"pageNo", pageNo},
              {"pageLabel", label},
              {"widthMM", NonZeroOr(p["widthMM"].get<double>(), 210)},
              {"heightMM", NonZeroOr(p["heightMM"].get<double>(), 297)},
              {"rotate", angle},
              {"filePath", path.empty() ? "None" : path}};
}

// The slot turns of a set entry, each into 0..359; missing ones 0.
std::array<double, 3> QuarterTurns(const Json& raw) {
  std::array<double, 3> out{0, 0, 0};
  if (!raw.is_array()) return out;
  for (size_t i = 0; i < std::min<size_t>(3, raw.size()); ++i) {
    // The second fmod brings negative turns into range: -90 becomes 270, and 450 becomes 90.
    // Fractions are kept, and an entry that is no number leaves its slot at 0.
    if (IsNumber(raw[i])) out[i] = std::fmod(std::fmod(raw[i].get<double>(), 360) + 360, 360);
  }
  return out;
}

// One set of the document after its loose values are settled. `rotate` is held in the order back,
// spine, front, unlike the order in which the items are sent.
struct LoadedSet {
  double thickness = D::kThickness;
  std::array<double, 3> rotate{0, 0, 0};
  Json front, spine, back;
  std::string isbn, addon;
  // Front and spine count as soon as they have an entry, even a blank one; a back counts only when
  // it is not blank. A set with nothing but a blank back is therefore treated as empty.
  bool HasPlacedPage() const { return !front.is_null() || !spine.is_null() || (!back.is_null() && !IsBlankPage(back)); }
};

LoadedSet SetFromEntry(const Json& entry, double defaultThickness, const std::string& folder) {
  LoadedSet set;
  set.thickness = defaultThickness;
  // An entry that is no object is read as an empty one, giving a set with the default thickness
  // and three empty slots instead of an error.
  const Json raw = entry.is_object() ? entry : Json::object();
  // A set's own thickness wins over the document's unless it is 0 or no number.
  if (IsNumber(Member(raw, "thickness")) && raw["thickness"].get<double>() != 0) {
    set.thickness = raw["thickness"].get<double>();
  }
  set.rotate = QuarterTurns(Member(raw, "rotate"));
  if (Member(raw, "isbn").is_string()) set.isbn = raw["isbn"].get<std::string>();
  if (Member(raw, "isbnAddon").is_string()) set.addon = raw["isbnAddon"].get<std::string>();
  set.front = PageFromEntry(Member(raw, "front"), folder);
  set.spine = PageFromEntry(Member(raw, "spine"), folder);
  set.back = PageFromEntry(Member(raw, "back"), folder);
  return set;
}

// An empty back sized like the front (A4 without a front).
Json BlankBack(const Json& front) {
  // Each side is decided alone: a front of 148 by 0 gives a back of 148 by 297. `front` must be
  // null or a page from PageFromEntry, which always has both sizes.
  auto size = [&](const char* key, double fallback) {
    return !front.is_null() && front[key].get<double>() > 0 ? front[key].get<double>() : fallback;
  };
  return Json{{"pageNo", 0}, {"filePath", "None"}, {"widthMM", size("widthMM", 210)},
              {"heightMM", size("heightMM", 297)}, {"label", "blank"}, {"isBlank", true}};
}

// Page paths of a request ticket that are not absolute, taken from `folder`.
void ResolveRequestPaths(Json& request, const std::string& folder) {
  if (!request.is_object() || !Member(request, "coverPages").is_array()) return;
  for (Json& item : request["coverPages"]) {
    // Items of the wrong shape are passed over unchanged, leaving the decoding step to judge them.
    if (!item.is_object() || !Member(item, "filePath").is_string()) continue;
    const std::string path = item["filePath"].get<std::string>();
    if (!path.empty() && path != "None" && path.front() != '/') item["filePath"] = JoinPath(folder, path);
  }
}

}  // namespace

TicketKind TicketKindOf(std::string_view name) {
  if (name.empty() || name.front() == '.') return TicketKind::kNone;
  if (HasSettingsExtension(std::string(name))) return TicketKind::kSettingsDocument;
  // This comparison is case-sensitive: "a.cover.json" is a ticket, "a.COVER.JSON" is not.
  if (name.size() > kCoverTicketSuffix.size() && name.ends_with(kCoverTicketSuffix)) {
    return TicketKind::kCoverRequest;
  }
  return TicketKind::kNone;
}

// Each set adds three items in the order front, spine, back, and one entry to both the thickness
// and the barcode list, so entry i of those lists belongs to items 3i to 3i+2. Two sets give six
// items and a setCount of 2.
Json CoverRequestFromDocument(const Json& doc, const std::string& folder, const AppConfig& config,
                              const FrontTextSource& frontText) {
  const Json ui = Member(doc, "ui").is_object() ? doc["ui"] : Json::object();
  // cropGap wins over cropMarkGap when both are present. The chosen value is sent under both
  // names, so the two cannot differ in the request.
  const Json& gapSource = Present(ui, "cropGap") ? ui["cropGap"] : Member(ui, "cropMarkGap");
  const double cropGap = FieldNumber(gapSource, D::kCropGap);
  // A value that is present decides by its truth, so 0 or "" switches an option off; a missing or
  // null one keeps the configured state.
  auto check = [&](const char* key, bool current) { return Present(ui, key) ? Truthy(ui[key]) : current; };
  const bool upload = check("uploadMode", config.UploadMode);
  // PDF/X-4 as the document says ("x4" or ""), else as configured; the press
  // profile is always the configured one.
  const bool pdfx = Present(ui, "pdfx") ? ui["pdfx"] == Json("x4") : config.Pdfx;
  // The configuration counts only when the key is absent or null. A present but unusable value
  // such as "abc" gives the built-in 0.5, not the configured width.
  const double markWidth = Present(ui, "cropMarkWidth") ? MarkNumber(ui["cropMarkWidth"], D::kMarkWidth)
                                                        : config.CropMarkWidth;
  const double markLen = Present(ui, "cropMarkLen") ? MarkNumber(ui["cropMarkLen"], D::kMarkLen)
                                                    : config.CropMarkLen;
  const double defaultThickness =
      NonZeroOr(IsNumber(Member(ui, "thickness")) ? ui["thickness"].get<double>() : 0, D::kThickness);

  std::vector<LoadedSet> sets;
  if (Member(doc, "sets").is_array()) {
    for (const Json& entry : doc["sets"]) sets.push_back(SetFromEntry(entry, defaultThickness, folder));
  }
  // Empty sets are dropped only if another set has a page. A document of three empty sets keeps
  // all three, whereas dropping them first would leave just the single one added below.
  if (std::any_of(sets.begin(), sets.end(), [](const LoadedSet& s) { return s.HasPlacedPage(); })) {
    std::erase_if(sets, [](const LoadedSet& s) { return !s.HasPlacedPage(); });
  }
  // Guarantees at least one set, which sets.front() relies on further down.
  if (sets.empty()) sets.push_back(SetFromEntry(Json::object(), defaultThickness, folder));

  Json pages = Json::array(), thicknesses = Json::array(), barcodes = Json::array();
  for (const LoadedSet& set : sets) {
    // The names follow the stored order: a rotate of [90, 0, 180] turns the back by 90 and the
    // front by 180.
    const auto [backAngle, spineAngle, frontAngle] = set.rotate;
    std::optional<FrontText> text;
    // The callback is tested before use because calling an empty std::function throws. `text` is
    // declared inside the loop, so one set's title cannot reach the next set's spine.
    if (frontText && !set.front.is_null()) {
      // A page number below 1, such as the 0 of an entry without one, asks for page 1; the item
      // itself still carries 0.
      const double pageNo = set.front["pageNo"].get<double>();
      text = frontText(set.front["filePath"].get<std::string>(), pageNo >= 1 ? static_cast<int>(pageNo) : 1);
    }
    pages.push_back(ItemFromPage(set.front, frontAngle, text));
    // A typeset spine is made upright for its slot.
    const bool autoSpine = !set.spine.is_null() && set.spine["isAutoSpine"] == Json(true);
    pages.push_back(ItemFromPage(set.spine, autoSpine ? 0 : spineAngle, text));
    // The back gets no front text; only the front and spine items carry it.
    pages.push_back(ItemFromPage(set.back.is_null() ? BlankBack(set.front) : set.back, backAngle, std::nullopt));
    thicknesses.push_back(set.thickness);
    barcodes.push_back(Json{{"isbn", set.isbn}, {"addon", set.addon}});
  }
  // The single `thickness` is that of the first set, next to the list for all of them. rotate1 to
  // rotate3 stay 0 because each item already carries its own turn. One file per set is requested
  // only together with upload mode, and the profile is left empty when PDF/X is off.
  return Json{
      {"coverPages", pages},
      // Only the plain form is built from documents (DocumentTicketSupported).
      {"coverForm", "plain"},
      {"flapFrontMM", 0},
      {"flapBackMM", 0},
      {"flapPages", Json::array()},
      // The case parameters travel with every form, as the window sends them.
      {"boardMM", CaseNumber(Member(ui, "boardMM"), kFormDefaults.BoardMM)},
      {"squareMM", CaseNumber(Member(ui, "squareMM"), kFormDefaults.SquareMM)},
      {"jointMM", CaseNumber(Member(ui, "jointMM"), kFormDefaults.JointMM)},
      {"turnInMM", CaseNumber(Member(ui, "turnInMM"), kFormDefaults.TurnInMM)},
      {"spineExtraMM", CaseNumber(Member(ui, "spineExtraMM"), kFormDefaults.SpineExtraMM)},
      {"easeMM", CaseNumber(Member(ui, "easeMM"), kFormDefaults.EaseMM)},
      {"paperWidth", FieldNumber(Member(ui, "paperWidth"), D::kPaperW)},
      {"paperHeight", FieldNumber(Member(ui, "paperHeight"), D::kPaperH)},
      {"topMargin", FieldNumber(Member(ui, "topMargin"), D::kTopMargin)},
      {"rightMargin", FieldNumber(Member(ui, "rightMargin"), D::kRightMargin)},
      {"bleed", FieldNumber(Member(ui, "bleed"), D::kBleed)},
      {"thickness", NonZeroOr(sets.front().thickness, D::kThickness)},
      {"thicknesses", thicknesses},
      {"barcodes", barcodes},
      {"cropWidth", FieldNumber(Member(ui, "cropWidth"), D::kCropW)},
      {"cropHeight", FieldNumber(Member(ui, "cropHeight"), D::kCropH)},
      {"spineOffsetX", FieldNumber(Member(ui, "spineOffsetX"), D::kSpineX)},
      {"spineOffsetY", FieldNumber(Member(ui, "spineOffsetY"), D::kSpineY)},
      {"cropGap", cropGap},
      {"usePaperSize", check("usePaperSize", config.ChkPaper)},
      {"useCropMark", check("useCropMark", config.ChkCropMark)},
      {"usePageCrop", check("usePageCrop", false)},
      {"rotate1", 0},
      {"rotate2", 0},
      {"rotate3", 0},
      {"cropMarkWidth", NonZeroOr(markWidth, D::kMarkWidth)},
      {"cropMarkLen", NonZeroOr(markLen, D::kMarkLen)},
      {"cropMarkGap", cropGap},
      {"uploadMode", upload},
      {"uploadFilePerSet", upload && check("uploadFilePerSet", config.UploadFilePerSet)},
      {"pdfx", pdfx ? "x4" : ""},
      {"pdfxProfile", pdfx ? config.PdfxProfile : ""},
      {"setCount", sets.size()},
  };
}

// Must pass before CoverRequestFromDocument is used, since that writes the form "plain" whatever
// the document says. A missing coverForm, or one that is no text, counts as plain, and `spread`
// counts only as the boolean true.
Status DocumentTicketSupported(const Json& doc) {
  const Json ui = Member(doc, "ui").is_object() ? doc["ui"] : Json::object();
  const Json& form = Member(ui, "coverForm");
  bool other = form.is_string() && form.get<std::string>() != "plain";
  if (Member(doc, "sets").is_array()) {
    for (const Json& entry : doc["sets"]) {
      if (Member(entry, "spread") == Json(true)) other = true;
    }
  }
  if (other) {
    return Error(
        "감시 폴더는 날개·양장·자켓 형태나 펼침면이 있는 설정 문서로는 아직 표지를 만들지 않습니다. 창에서 문서를 열어 만들거나, "
        "표지 요청(*.cover.json)으로 넣으세요");
  }
  return Status::Ok();
}

Result<CoverParams> ReadTicketRequest(const std::string& path, std::string_view name,
                                      const std::string& folder, const AppConfig& config,
                                      const FrontTextSource& frontText) {
  Json request;
  const TicketKind kind = TicketKindOf(name);
  if (kind == TicketKind::kSettingsDocument) {
    auto text = ReadUISettingsFile(path);
    if (!text) return text.error();
    // The envelope has read: the text is JSON within the depth bound.
    const Json doc = Json::parse(*text);
    if (Status supported = DocumentTicketSupported(doc); !supported) return supported.error();
    request = CoverRequestFromDocument(doc, folder, config, frontText);
  } else if (kind == TicketKind::kCoverRequest) {
    auto text = ReadFileBounded(path, kMaxSettingsDocumentBytes);
    if (!text) return Errorf("표지 요청 파일 읽기 실패: %w", {text.error()});
    // Checked on the raw text, so a request nested too deeply gets its own message before a tree
    // is built from it.
    if (!JsonNestingWithin(*text, kMaxJsonDepth)) {
      return Errorf("표지 요청이 너무 깊게 중첩되어 있습니다 (최대 %d단계)", {kMaxJsonDepth});
    }
    // With exceptions off, broken JSON gives a discarded value, which has to be tested before the
    // paths are touched.
    request = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) return Error("표지 요청이 올바른 JSON이 아닙니다");
    ResolveRequestPaths(request, folder);
  } else {
    return Errorf("작업 파일이 아닙니다: %s", {std::string(name)});
  }
  // Decoded as the cover call decodes its first argument, with its message.
  std::tuple<CoverParams> decoded;
  // The request is wrapped as a list of one argument, matching the tuple of one element and the
  // index sequence of 1; the three have to change together.
  Status st = op_detail::DecodeAll("MakeCoverQuiet", Json::array({request}), decoded,
                                   std::make_index_sequence<1>{});
  if (!st) return st.error();
  // std::get on a named tuple gives an lvalue, so without the move the parameters would be copied
  // into the result.
  return std::move(std::get<0>(decoded));
}

// The reader is held by shared_ptr because std::function needs a copyable callable. Copies of the
// source share one reader, which lives until the last copy is gone.
FrontTextSource PageFrontTexts() {
  auto reader = std::make_shared<PageTextReader>();
  return [reader](const std::string& path, int pageNo) -> std::optional<FrontText> {
    // A page whose text cannot be read gets no typeset spine text, as in the window.
    auto page = reader->Read(path, pageNo);
    if (!page) return std::nullopt;
    return FrontTextFromRuns(page->runs, page->height);
  };
}

std::vector<std::string> RequestSourceFiles(const CoverParams& params) {
  std::vector<std::string> files;
  for (const CoverPageItem& item : params.CoverPages) {
    if (item.IsEmpty()) continue;
    // The linear search keeps the order of first use: a.pdf, b.pdf, a.pdf gives a.pdf, b.pdf.
    // Paths are compared as text, so two spellings of one file stay two entries.
    if (std::find(files.begin(), files.end(), item.FilePath) == files.end()) files.push_back(item.FilePath);
  }
  return files;
}

}  // namespace quarvel
