/*
 * Reads and writes the JSON form of cover requests and settles which page an entry means. A
 * record's field list is handed to DecodeRecord or EncodeRecord, so a key added to the list takes
 * effect in both directions. SetSpine has its own pair of functions, since null is a valid value
 * for it. Decoding CoverParams has a second step that works on the finished record, so it runs
 * only once the fields have been read without error.
 */
#include "cover/cover_params.h"

#include <cctype>
#include <limits>
#include <utility>

#include "core/strings.h"
#include "cover/set_spines.h"

namespace quarvel {

// Text after the digits is ignored: " 12 (A4)" gives 12, "-3x" gives -3 and "p4" gives 0.
int parsePageNo(const std::string& label) {
  std::string s = TrimSpace(label);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  long long v = 0;
  bool digits = false;
  // The cast matters for labels with non-ASCII text: isdigit is undefined for a negative char.
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    digits = true;
    // Growth stops once v reaches the int limit, so v stays below about 2.2e10 and cannot overflow
    // however long the label is: "99999999999" stops at 9999999999 and is then cut to 2147483647.
    if (v < std::numeric_limits<int>::max()) v = v * 10 + (s[i] - '0');
  }
  if (!digits) return 0;
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  return static_cast<int>(negative ? -v : v);
}

// A negative PageNo also falls back to the label. The result can still be 0 or negative, so it is
// not yet a valid page number.
int CoverPageItem::SourcePageNo() const { return PageNo > 0 ? PageNo : parsePageNo(PageLabel); }

// Replacing the label also clears a "blank" mark, which would otherwise keep IsEmpty true despite
// the new file. Rotate and Spread stay as they were.
void CoverPageItem::UsePage(std::string path, int pageNo) {
  FilePath = std::move(path);
  PageNo = pageNo;
  PageLabel = std::to_string(pageNo);
}

// The JSON form of each record: one list of keys and members, walked by both
// decoding and encoding.
namespace {

// MadeForSlot is left out, so a request cannot exempt a page from the set-wide turn.
constexpr auto kCoverPageItemFields = [](auto& p, auto&& field) {
  field("pageLabel", p.PageLabel);
  field("pageNo", p.PageNo);
  field("widthMM", p.WidthMM);
  field("heightMM", p.HeightMM);
  field("rotate", p.Rotate);
  field("filePath", p.FilePath);
  field("autoTitle", p.AutoTitle);
  field("autoSubtitle", p.AutoSubtitle);
  field("autoDate", p.AutoDate);
  field("autoOrganization", p.AutoOrganization);
  field("spread", p.Spread);
};

constexpr auto kSetBarcodeFields = [](auto& b, auto&& field) {
  field("isbn", b.Isbn);
  field("addon", b.Addon);
  field("xMM", b.XMM);
  field("yMM", b.YMM);
  field("scale", b.Scale);
};

constexpr auto kCoverParamsFields = [](auto& c, auto&& field) {
  field("coverPages", c.CoverPages);
  field("coverForm", c.CoverForm);
  field("flapFrontMM", c.FlapFrontMM);
  field("flapBackMM", c.FlapBackMM);
  field("flapPages", c.FlapPages);
  field("boardMM", c.BoardMM);
  field("squareMM", c.SquareMM);
  field("jointMM", c.JointMM);
  field("turnInMM", c.TurnInMM);
  field("spineExtraMM", c.SpineExtraMM);
  field("easeMM", c.EaseMM);
  field("paperWidth", c.PaperWidth);
  field("paperHeight", c.PaperHeight);
  field("topMargin", c.TopMargin);
  field("rightMargin", c.RightMargin);
  field("bleed", c.Bleed);
  field("thickness", c.Thickness);
  field("thicknesses", c.Thicknesses);
  field("barcodes", c.Barcodes);
  field("spines", c.Spines);
  field("cropWidth", c.CropWidth);
  field("cropHeight", c.CropHeight);
  field("spineOffsetX", c.SpineOffsetX);
  field("spineOffsetY", c.SpineOffsetY);
  field("cropGap", c.CropGap);
  field("usePaperSize", c.UsePaperSize);
  field("useCropMark", c.UseCropMark);
  field("usePageCrop", c.UsePageCrop);
  field("rotate1", c.Rotate1);
  field("rotate2", c.Rotate2);
  field("rotate3", c.Rotate3);
  field("cropMarkWidth", c.CropMarkWidth);
  field("cropMarkLen", c.CropMarkLen);
  field("cropMarkGap", c.CropMarkGap);
  field("uploadMode", c.UploadMode);
  field("uploadFilePerSet", c.UploadFilePerSet);
  field("templateTrimWidthMM", c.TemplateTrimWidthMM);
  field("templateTrimHeightMM", c.TemplateTrimHeightMM);
  field("pdfx", c.Pdfx);
  field("pdfxProfile", c.PdfxProfile);
  field("inkLimitPercent", c.InkLimitPercent);
};

constexpr auto kPageInfoFields = [](auto& p, auto&& field) {
  field("pageNo", p.PageNo);
  field("widthMM", p.WidthMM);
  field("heightMM", p.HeightMM);
  field("rotate", p.Rotate);
  field("filePath", p.FilePath);
  field("label", p.Label);
};

}  // namespace

Status DecodeJson(const Json& j, SetBarcode& b) { return DecodeRecord(j, "SetBarcode", b, kSetBarcodeFields); }
Json EncodeJson(const SetBarcode& b) { return EncodeRecord(b, kSetBarcodeFields); }

Status DecodeJson(const Json& j, CoverPageItem& p) {
  return DecodeRecord(j, "CoverPageItem", p, kCoverPageItemFields);
}
// The reset drops any Spec left from earlier use of the object. Given is set before the Spec is
// read, so after an error it may be true beside an incomplete Spec.
Status DecodeJson(const Json& j, SetSpine& s) {
  s = SetSpine{};
  if (j.is_null()) return Status::Ok();
  s.Given = true;
  return DecodeJson(j, s.Spec);
}
// Writing null keeps the list's positions, which are set indexes: with only set 1 given, the list
// is null followed by its record.
Json EncodeJson(const SetSpine& s) { return s.Given ? EncodeJson(s.Spec) : Json(nullptr); }

// An error from ApplySetSpines fails the whole decoding, even when each field was read.
Status DecodeJson(const Json& j, CoverParams& c) {
  Status st = DecodeRecord(j, "CoverParams", c, kCoverParamsFields);
  if (!st) return st;
  return ApplySetSpines(c);
}
Status DecodeJson(const Json& j, PageInfo& p) { return DecodeRecord(j, "PageInfo", p, kPageInfoFields); }

Json EncodeJson(const CoverPageItem& p) { return EncodeRecord(p, kCoverPageItemFields); }
Json EncodeJson(const CoverParams& c) { return EncodeRecord(c, kCoverParamsFields); }
Json EncodeJson(const PageInfo& p) { return EncodeRecord(p, kPageInfoFields); }

}  // namespace quarvel
