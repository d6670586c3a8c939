/*
 * Fills empty spines with typeset ones. Cover pages are read in groups of three, with the front
 * first and the spine second. For a group without spine artwork, the texts become a request,
 * createSpineTextPDF makes the file, and a new item pointing to it takes the spine's place. The
 * work is done on a copy of the parameters, so the caller's own stay unchanged.
 */
#include "spine/auto_spine.h"

#include "core/files_registry.h"
#include "core/format.h"
#include "core/strings.h"
#include "spine/spine_pdf.h"

namespace quarvel {
namespace {

bool IsEmptySpine(const CoverPageItem& item) {
  return item.FilePath.empty() || item.FilePath == "None" || item.PageLabel == "blank";
}

double SetThickness(const CoverParams& params, size_t set) {
  // With Thicknesses {12, 0} and Thickness 15, set 0 gets 12, while set 1 (not above 0) and set 2
  // (no entry) get 15.
  if (set < params.Thicknesses.size() && params.Thicknesses[set] > 0) return params.Thicknesses[set];
  if (params.Thickness > 0) return params.Thickness;
  return 10;
}

}  // namespace

Result<Json> GenerateSpineFromText(const SpineTextRequest& request, const FontLocator& fonts) {
  auto spine = createSpineTextPDF(request, fonts);
  if (!spine) return spine.error();
  return Json{{"filePath", spine->path}, {"pageNo", 1},       {"widthMM", spine->widthMM},
              {"heightMM", spine->heightMM}, {"label", "00001"}, {"auto", true}};
}

std::pair<SpineTextRequest, bool> autoSpineRequest(const CoverPageItem& item, double widthMM,
                                             double heightMM) {
  SpineTextRequest request;
  request.Title = item.AutoTitle;
  request.Subtitle = item.AutoSubtitle;
  request.Date = item.AutoDate;
  request.Organization = item.AutoOrganization;
  request.WidthMM = widthMM;
  request.HeightMM = heightMM;
  bool has = !TrimSpace(item.AutoTitle + item.AutoSubtitle + item.AutoDate + item.AutoOrganization)
                  .empty();
  return {request, has};
}

StageOutput prepareAutoSpineParams(const CoverParams& params, const FontLocator& fonts) {
  StageOutput out{params, {}, std::nullopt};
  std::vector<CoverPageItem>& pages = out.params.CoverPages;
  // Only complete groups are visited: with 7 pages k runs over 0 and 1, and the seventh page stays
  // untouched.
  for (size_t k = 0; 3 * k + 2 < pages.size(); ++k) {
    const CoverPageItem& front = pages[3 * k];
    CoverPageItem& spineItem = pages[3 * k + 1];
    if (!IsEmptySpine(spineItem)) continue;

    double thickness = SetThickness(out.params, k);
    double height = front.HeightMM > 0 ? front.HeightMM : 297;
    auto [request, has] = autoSpineRequest(spineItem, thickness, height);
    // The texts come from one item or the other, never mixed: a spine item holding just a title
    // does not borrow the front's date.
    if (!has) std::tie(request, has) = autoSpineRequest(front, thickness, height);
    if (!has) continue;
    request.BleedMM = out.params.Bleed;
    request.MarginMM = 20;

    auto spine = createSpineTextPDF(request, fonts);
    if (!spine) {
      out.error = Errorf("세트 %d 책등 생성 실패: %w", {static_cast<int>(k + 1), spine.error()});
      return out;
    }
    // A temporary file of this cover call (the pipeline removes it), so an
    // interrupted process removes it too.
    TrackLiveFile(spine->path);
    // Listed before the next set is tried, so a later failure still hands this file to the caller
    // for removal.
    out.tempFiles.push_back(spine->path);
    // Starting from a fresh item drops the old label, rotation and automatic texts; the size is
    // the one reported for the finished file, not the one requested.
    CoverPageItem typeset;
    typeset.PageLabel = "00001";
    typeset.PageNo = 1;
    typeset.WidthMM = spine->widthMM;
    typeset.HeightMM = spine->heightMM;
    typeset.Rotate = 0;
    typeset.FilePath = spine->path;
    spineItem = typeset;
  }
  return out;
}

}  // namespace quarvel
