/*
 * Gets the shared faces once, then has the workers typeset each request into the slot of its own
 * index. Run must return only after the last task, because the tasks write into a local vector.
 */
#include "spine/spine_batch.h"

#include <exception>

#include "core/format.h"

namespace quarvel {

std::vector<Result<SpinePdf>> TypesetSpines(const std::vector<SpineTextRequest>& requests,
                                            const FontLocator& fonts, Listing listing,
                                            SpineWorkers& workers, SpineFontCache& cache) {
  auto faces = cache.Faces(fonts);
  if (!faces) return std::vector<Result<SpinePdf>>(requests.size(), faces.error());
  std::vector<Result<SpinePdf>> out(requests.size(), Error(""));
  workers.Run(requests.size(), [&](size_t i) {
    // Caught inside the task, so one failure stays in its own slot.
    try {
      out[i] = createSpineTextPDF(requests[i], faces.value(), listing);
    } catch (const std::exception& e) {
      out[i] = Errorf("책등 PDF 저장 실패: %s", {e.what()});
    } catch (...) {
      out[i] = Error("책등 PDF 저장 실패: 알 수 없는 오류");
    }
  });
  return out;
}

}  // namespace quarvel
