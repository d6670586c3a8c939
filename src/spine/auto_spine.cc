#include "spine/auto_spine.h"

#include "core/format.h"
#include "core/strings.h"
#include "cover/cover_set.h"
#include "spine/spine_batch.h"

namespace quarvel {
Result<Json> GenerateSpineFromText(const SpineTextRequest& request, const FontLocator& fonts) {
  // On the spine workers, like a cover's spines: however many calls come at
  // once, no more spines are set at a time than there are workers.
  Result<SpinePdf> spine = std::move(TypesetSpines({request}, fonts).front());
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

StageOutput prepareAutoSpineParams(const CoverParams& params, const CrashSink& crashes,
                                   const FontLocator& fonts, const CoverWatch& watch) {
  // Temporary files of this cover call (the pipeline removes them), listed
  // from the moment they exist, so an interrupted process removes them too.
  return prepareAutoSpineParams(params, crashes, [&fonts](const std::vector<SpineTextRequest>& r) {
    return TypesetSpines(r, fonts, Listing::kUntilRemoved);
  }, watch);
}

StageOutput prepareAutoSpineParams(const CoverParams& params, const CrashSink& crashes,
                                   const SpineBatch& typeset, const CoverWatch& watch) {
  StageOutput out{params, {}, std::nullopt};
  std::vector<size_t> sets;  // the set of each request
  std::vector<SpineTextRequest> requests;
  for (size_t k = 0; k < CompleteSets(out.params); ++k) {
    const CoverPageItem& front = SetItem(out.params, k, Slot::Front);
    const CoverPageItem& spineItem = SetItem(out.params, k, Slot::Spine);
    if (!spineItem.IsEmpty()) continue;

    // The spine slot as the sheet makes it; an empty spine without a
    // thickness is no spine, so there is nothing to typeset.
    const double thickness = SpineWidthMM(out.params, k, std::nullopt);
    if (!(thickness > 0)) continue;
    const double height = EmptyPageHeightMM(front);  // the front's height, else 297
    auto [request, has] = autoSpineRequest(spineItem, thickness, height);
    if (!has) std::tie(request, has) = autoSpineRequest(front, thickness, height);
    if (!has) continue;
    request.BleedMM = out.params.Bleed;
    request.MarginMM = 20;
    sets.push_back(k);
    requests.push_back(std::move(request));
  }

  // In batches a few times the workers' number, so that a cancel begins no
  // further batch while the workers stay busy.
  constexpr size_t kBatch = 64;
  std::vector<Result<SpinePdf>> spines;
  for (size_t at = 0; at < requests.size() && !watch.cancelled(); at += kBatch) {
    const auto first = requests.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = requests.begin() + static_cast<std::ptrdiff_t>(std::min(at + kBatch, requests.size()));
    for (auto& spine : typeset(std::vector<SpineTextRequest>(first, last))) spines.push_back(std::move(spine));
  }
  for (size_t i = 0; i < spines.size() && i < sets.size(); ++i) {
    const size_t k = sets[i];
    if (!spines[i]) {
      crashes(kAutoSpineStage,
              Errorf("세트 %d 책등 생성 실패: %w", {static_cast<int>(k + 1), spines[i].error()})
                  .message());
      continue;
    }
    const SpinePdf& spine = spines[i].value();
    out.tempFiles.push_back(spine.path);
    CoverPageItem typeset;
    typeset.PageLabel = "00001";
    typeset.PageNo = 1;
    typeset.WidthMM = spine.widthMM;
    typeset.HeightMM = spine.heightMM;
    typeset.Rotate = 0;
    typeset.FilePath = spine.path;
    typeset.MadeForSlot = true;  // set for its slot: no set-wide turn
    SetItem(out.params, k, Slot::Spine) = typeset;
  }
  return out;
}

}  // namespace quarvel
