#include <memory>

#include "app/app.h"
#include "app/operations.h"
#include "core/strings.h"
#include "render/document_pool.h"
#include "render/page_text.h"

namespace quarvel {

// ReadPageText(path, pageNo): the text runs of one page (render/page_text.h),
// which the interface sorts into the front text of a cover set. The file is
// the one the request names, as for the page information. Its document stays
// open for the next page: the fronts of a merged PDF are read one by one.
void RegisterPageTextOperations(App& /*app*/, OperationTable& ops) {
  auto documents = std::make_shared<DocumentPool>(2);
  ops.Add("ReadPageText", [documents](std::string path, int pageNo) -> Result<PageText> {
    Result<DocumentPool::Lease> lease = documents->Open(TrimSpace(path));
    if (!lease) return Errorf("페이지의 글자를 읽지 못했습니다: %w", {lease.error()});
    Result<PageText> text = ReadPageText(lease->document(), pageNo);
    if (!text) return Errorf("페이지의 글자를 읽지 못했습니다: %w", {text.error()});
    return text;
  });
}

}  // namespace quarvel
