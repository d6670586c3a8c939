#include <memory>

#include "app/app.h"
#include "app/operations.h"
#include "core/strings.h"
#include "render/page_text_reader.h"

namespace quarvel {

namespace {

Error NotRead(const Error& cause) { return Errorf("페이지의 글자를 읽지 못했습니다: %w", {cause}); }

}  // namespace

// ReadPageText(path, pageNo): the text runs of one page (render/page_text.h),
// which the interface sorts into the front text of a cover set. The file is
// the one the request names, as for the page information.
// ReadPageTexts([[path, pageNo], ...]): the same for many pages at once, read
// in parallel, answered in the order asked; a page that cannot be read gives
// {"error": TEXT} in its place. Documents and texts are kept for the next
// call (render/page_text_reader.h).
void RegisterPageTextOperations(App& /*app*/, OperationTable& ops) {
  auto reader = std::make_shared<PageTextReader>();
  ops.Add("ReadPageText", [reader](std::string path, int pageNo) -> Result<PageText> {
    Result<PageText> text = reader->Read(TrimSpace(path), pageNo);
    if (!text) return NotRead(text.error());
    return text;
  });
  ops.AddRaw("ReadPageTexts", [reader](const Json& args) -> OpResult {
    if (!args.is_array() || args.size() != 1 || !args[0].is_array()) {
      return Error("ReadPageTexts에는 [[파일 경로, 페이지 번호], ...] 목록 하나가 필요합니다");
    }
    std::vector<PageTextAsk> asks;
    for (const Json& item : args[0]) {
      PageTextAsk ask;
      if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_number_integer()) {
        return Error("ReadPageTexts의 항목은 [파일 경로, 페이지 번호]여야 합니다");
      }
      ask.path = TrimSpace(item[0].get<std::string>());
      ask.pageNo = item[1].get<int>();
      asks.push_back(std::move(ask));
    }
    Json out = Json::array();
    for (const Result<PageText>& text : reader->ReadMany(asks)) {
      out.push_back(text ? EncodeJson(*text) : Json{{"error", NotRead(text.error()).message()}});
    }
    return out;
  });
}

}  // namespace quarvel
