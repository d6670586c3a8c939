/*
 * Converts cover requests and page descriptions to and from JSON, and settles which page number an
 * entry means. Each decoder resets its target, then runs a chain of field reads that ends in one
 * status, so a caller has a single result to check. The encoders write the same keys that the
 * decoders read, so a field added to one side must be added to the other. A request's page entries
 * go through the page entry's own decoder and encoder.
 */
#include "cover/cover_params.h"

#include <cctype>
#include <limits>
#include <utility>

#include "core/strings.h"

namespace quarvel {

// Text after the digits is ignored: "12 (A4)" gives 12, "-3" gives -3, and "p5" or a lone sign
// gives 0.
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
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    digits = true;
    // Growth stops once the value reaches the int maximum, so the long long cannot overflow
    // however many digits follow. "99999999999" stops at 9999999999 after ten digits and is then
    // cut to 2147483647; with a minus sign it becomes -2147483647, which also fits an int.
    if (v < std::numeric_limits<int>::max()) v = v * 10 + (s[i] - '0');
  }
  if (!digits) return 0;
  if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
  return static_cast<int>(negative ? -v : v);
}

// A negative PageNo also falls back to the label. The result can still be 0 or negative when the
// label gives no positive number, so it is not yet a valid page index.
int CoverPageItem::SourcePageNo() const { return PageNo > 0 ? PageNo : parsePageNo(PageLabel); }

// The label has to change too: an entry still labelled "blank" would count as empty in IsEmpty()
// whatever its new path.
void CoverPageItem::UsePage(std::string path, int pageNo) {
  FilePath = std::move(path);
  PageNo = pageNo;
  PageLabel = std::to_string(pageNo);
}

Status DecodeJson(const Json& j, CoverPageItem& p) {
  // Clears whatever the caller's object held, so no value of an earlier request survives into this
  // one.
  p = CoverPageItem{};
  return JsonRecordReader(j, "CoverPageItem")
      .Field("pageLabel", p.PageLabel)
      .Field("pageNo", p.PageNo)
      .Field("widthMM", p.WidthMM)
      .Field("heightMM", p.HeightMM)
      .Field("rotate", p.Rotate)
      .Field("filePath", p.FilePath)
      .Field("autoTitle", p.AutoTitle)
      .Field("autoSubtitle", p.AutoSubtitle)
      .Field("autoDate", p.AutoDate)
      .Field("autoOrganization", p.AutoOrganization)
      .status();
}

Status DecodeJson(const Json& j, CoverParams& c) {
  c = CoverParams{};
  // DecodeJson is overloaded, so its bare name cannot be passed as a generic callable; the lambda
  // picks the page entry's overload.
  auto item = [](const Json& v, CoverPageItem& out) { return DecodeJson(v, out); };
  auto real = [](const Json& v, double& out) -> Status {
    if (!DecodeValue(v, out)) return Error("CoverParams: \"thicknesses\" 값의 형식이 잘못되었습니다");
    return Status::Ok();
  };
  return JsonRecordReader(j, "CoverParams")
      .List("coverPages", c.CoverPages, item)
      .Field("paperWidth", c.PaperWidth)
      .Field("paperHeight", c.PaperHeight)
      .Field("topMargin", c.TopMargin)
      .Field("rightMargin", c.RightMargin)
      .Field("bleed", c.Bleed)
      .Field("thickness", c.Thickness)
      .List("thicknesses", c.Thicknesses, real)
      .Field("cropWidth", c.CropWidth)
      .Field("cropHeight", c.CropHeight)
      .Field("spineOffsetX", c.SpineOffsetX)
      .Field("spineOffsetY", c.SpineOffsetY)
      .Field("cropGap", c.CropGap)
      .Field("usePaperSize", c.UsePaperSize)
      .Field("useCropMark", c.UseCropMark)
      .Field("usePageCrop", c.UsePageCrop)
      .Field("rotate1", c.Rotate1)
      .Field("rotate2", c.Rotate2)
      .Field("rotate3", c.Rotate3)
      .Field("cropMarkWidth", c.CropMarkWidth)
      .Field("cropMarkLen", c.CropMarkLen)
      .Field("cropMarkGap", c.CropMarkGap)
      .Field("uploadMode", c.UploadMode)
      .Field("uploadFilePerSet", c.UploadFilePerSet)
      .status();
}

Status DecodeJson(const Json& j, PageInfo& p) {
  p = PageInfo{};
  return JsonRecordReader(j, "PageInfo")
      .Field("pageNo", p.PageNo)
      .Field("widthMM", p.WidthMM)
      .Field("heightMM", p.HeightMM)
      .Field("rotate", p.Rotate)
      .Field("filePath", p.FilePath)
      .Field("label", p.Label)
      .status();
}

Json EncodeJson(const CoverPageItem& p) {
  return Json{{"pageLabel", p.PageLabel},   {"pageNo", p.PageNo},
              {"widthMM", p.WidthMM},
              {"heightMM", p.HeightMM},     {"rotate", p.Rotate},
              {"filePath", p.FilePath},     {"autoTitle", p.AutoTitle},
              {"autoSubtitle", p.AutoSubtitle}, {"autoDate", p.AutoDate},
              {"autoOrganization", p.AutoOrganization}};
}

// OutputSetNumber is deliberately not written, in line with the decoder: a request that passes
// through JSON comes back with 0 there.
Json EncodeJson(const CoverParams& c) {
  Json pages = Json::array();
  for (const auto& p : c.CoverPages) pages.push_back(EncodeJson(p));
  return Json{{"coverPages", pages},          {"paperWidth", c.PaperWidth},
              {"paperHeight", c.PaperHeight}, {"topMargin", c.TopMargin},
              {"rightMargin", c.RightMargin}, {"bleed", c.Bleed},
              {"thickness", c.Thickness},     {"thicknesses", c.Thicknesses},
              {"cropWidth", c.CropWidth},     {"cropHeight", c.CropHeight},
              {"spineOffsetX", c.SpineOffsetX}, {"spineOffsetY", c.SpineOffsetY},
              {"cropGap", c.CropGap},         {"usePaperSize", c.UsePaperSize},
              {"useCropMark", c.UseCropMark}, {"usePageCrop", c.UsePageCrop},
              {"rotate1", c.Rotate1},         {"rotate2", c.Rotate2},
              {"rotate3", c.Rotate3},         {"cropMarkWidth", c.CropMarkWidth},
              {"cropMarkLen", c.CropMarkLen}, {"cropMarkGap", c.CropMarkGap},
              {"uploadMode", c.UploadMode},   {"uploadFilePerSet", c.UploadFilePerSet}};
}

Json EncodeJson(const PageInfo& p) {
  return Json{{"pageNo", p.PageNo},     {"widthMM", p.WidthMM}, {"heightMM", p.HeightMM},
              {"rotate", p.Rotate},     {"filePath", p.FilePath}, {"label", p.Label}};
}

}  // namespace quarvel
