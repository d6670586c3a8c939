#include <algorithm>
#include <cctype>

#include "app/app.h"
#include "app/operations.h"
#include "core/paths.h"
#include "core/strings.h"
#include "cover/output_files.h"
#include "cover/source_paths.h"
#include "template/template_pdf.h"

namespace quarvel {
namespace {

Status DecodeTemplateArgument(const char* op, const Json& arg, TemplateRequest& request) {
  if (Status st = DecodeJson(arg, request); !st) {
    return Errorf("%s: 1번째 인수가 잘못되었습니다: %w", {std::string(op), st.error()});
  }
  return Status::Ok();
}

// The save dialog of a template, at the name it would get beside its source.
DialogOptions TemplateSaveDialog(const CoverParams& params) {
  const std::string suggested = templateOutputFile(params);
  DialogOptions options;
  options.title = "템플릿 저장";
  options.defaultDirectory = DirName(suggested);
  options.defaultFilename = BaseName(suggested);
  options.filters = {FileFilter{"PDF 파일 (*.pdf)", {"*.pdf", "*.PDF"}, {kPdfMimeType}}};
  return options;
}

bool EndsWithPdf(std::string path) {
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".pdf") == 0;
}

}  // namespace

// MakeTemplate(request[, path]): a template of the request's sheets, one page
// per set, beside the first source (a request of sizes alone: on the
// desktop) or at `path`; gives the path written.
void RegisterTemplateOperations(App& app, OperationTable& ops) {
  ops.AddRaw("MakeTemplate", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.empty() || args.size() > 2) {
      return Error("MakeTemplate: 인수 1~2개가 필요합니다 (요청, 저장 경로)");
    }
    TemplateRequest request;
    if (Status st = DecodeTemplateArgument("MakeTemplate", args[0], request); !st) {
      return st.error();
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
  // MakeTemplateAs(request): the same where the user saves it; "" when the
  // dialog is cancelled (nothing is written).
  ops.AddRaw("MakeTemplateAs", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.size() != 1) {
      return Error("MakeTemplateAs: 인수 1개가 필요합니다 (요청)");
    }
    TemplateRequest request;
    if (Status st = DecodeTemplateArgument("MakeTemplateAs", args[0], request); !st) {
      return st.error();
    }
    auto shell = DialogShell(app);
    if (!shell) return shell.error();
    auto chosen = (*shell)->SaveFileDialog(TemplateSaveDialog(request.Cover));
    if (!chosen) return chosen.error();
    std::string path = TrimSpace(*chosen);
    if (path.empty()) return Json("");
    if (!EndsWithPdf(path)) path += ".pdf";
    auto written = CreateTemplate(request, path);
    if (!written) return written.error();
    return Json(*written);
  }, {"TemplateRequest"});
}

}  // namespace quarvel
