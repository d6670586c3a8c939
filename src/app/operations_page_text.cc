#include <memory>

#include "app/app.h"
#include "app/operations.h"
#include "core/strings.h"
#include "render/page_text_reader.h"

namespace quarvel {

// ReadPageText(path, pageNo): the text runs of one page (render/page_text.h),
// which the interface sorts into the front text of a cover set. The file is
// the one the request names, as for the page information. Documents stay
// open for the next page: the fronts of a merged PDF are read one by one.
void RegisterPageTextOperations(App& /*app*/, OperationTable& ops) {
  auto reader = std::make_shared<PageTextReader>();
  ops.Add("ReadPageText", [reader](std::string path, int pageNo) -> Result<PageText> {
    Result<PageText> text = reader->Read(TrimSpace(path), pageNo);
    if (!text) return Errorf("페이지의 글자를 읽지 못했습니다: %w", {text.error()});
    return text;
  });
}

}  // namespace quarvel
