#include "app/app.h"
#include "app/operations.h"
#include "cover/source_paths.h"
#include "template/template_pdf.h"

namespace quarvel {

// MakeTemplate(request[, path]): a template of the request's sheets, one page
// per set, beside the first source (a request of sizes alone: on the
// desktop) or at `path`; gives the path written.
void RegisterTemplateOperations(App& app, OperationTable& ops) {
  ops.AddRaw("MakeTemplate", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.empty() || args.size() > 2) {
      return Error("MakeTemplate: 인수 1~2개가 필요합니다 (요청, 저장 경로)");
    }
    TemplateRequest request;
    if (Status st = DecodeJson(args[0], request); !st) {
      return Errorf("MakeTemplate: 1번째 인수가 잘못되었습니다: %w", {st.error()});
    }
    std::string path;
    if (args.size() > 1 && !args[1].is_null()) {
      if (!args[1].is_string()) return Error("MakeTemplate: 저장 경로는 문자열이어야 합니다");
      path = args[1].get<std::string>();
    }
    auto written = CreateTemplate(request, path);
    if (!written) return written.error();
    // Beside a dropped file of the browser host it would go with the run.
    if (!path.empty()) return Json(*written);
    return Json(keepCoverOutOfTransientFolder(*written, app.transientSourceFolder()));
  }, {"TemplateRequest", "string?"});
}

}  // namespace quarvel
