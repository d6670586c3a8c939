#include <cctype>

#include "app/app.h"
#include "app/operations.h"
#include "core/encoding.h"
#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "render/page_pictures.h"
#include "render/set_sheet.h"

namespace quarvel {

namespace {

bool endsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // Lower-cased first, so "A.PNG" counts too.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

Result<int> intArg(const Json& v, const char* what) {
  // A number written as 3.0 is refused as well, since JSON holds it as a float.
  if (!v.is_number_integer()) return Errorf("RenderPage: %s는 정수여야 합니다", {what});
  long long n = v.get<long long>();
  // Within these bounds the narrowing to int loses nothing.
  if (n < -1000000 || n > 1000000) return Errorf("RenderPage: %s가 너무 큽니다", {what});
  return static_cast<int>(n);
}

// Failures of a preview's pipeline are diagnostics, not crashes of a cover.
void logPreviewFailure(std::string_view stage, std::string_view failure) {
  LogLine(Format("[SetSheet] %s: %s", {std::string(stage), std::string(failure)}));
}

// MakeSetSheet(request, setIndex): set setIndex of the cover request as its
// own sheet PDF, served to the page's pictures from then on:
// {"path": P, "layout": ...} (GetSheetLayout, cover/sheet_layout_json.h).
void addSetSheet(App& app, OperationTable& ops) {
  ops.AddRaw("MakeSetSheet", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.size() != 2) {
      return Error("MakeSetSheet: 인수 2개가 필요합니다 (요청, 세트 번호)");
    }
    CoverParams request;
    if (Status st = DecodeJson(args[0], request); !st) return st.error();
    if (!args[1].is_number_integer() || args[1].get<long long>() < 0 ||
        args[1].get<long long>() > 1000000) {
      return Error("MakeSetSheet: 세트 번호는 0 이상의 정수여야 합니다");
    }
    const auto setIndex = static_cast<size_t>(args[1].get<long long>());
    auto steps = app.quietCoverSteps();
    auto sheet = MakeSetSheet(*steps, logPreviewFailure, request, setIndex, DefaultSetSheetFolder());
    if (!sheet) return sheet.error();
    app.servedFiles().Allow(sheet->path);
    return Json{{"path", sheet->path}, {"layout", sheet->layout}};
  }, {"CoverParams", "integer"});
}

}  // namespace

// RenderPage(path, page, width[, rotation[, outPath]]): the page drawn by the
// backend, as a data: address, or written to outPath (PNG when it ends in
// ".png", else JPEG) with the path as the answer. For scripts and tests.
void RegisterPictureOperations(App& app, OperationTable& ops) {
  ops.AddRaw("RenderPage", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.size() < 3 || args.size() > 5) {
      return Error("RenderPage: 인수 3~5개가 필요합니다 (경로, 페이지, 너비, 회전, 저장 경로)");
    }
    if (!args[0].is_string()) return Error("RenderPage: 경로는 문자열이어야 합니다");
    PictureRequest request;
    request.path = args[0].get<std::string>();
    Result<int> page = intArg(args[1], "페이지");
    if (!page) return page.error();
    Result<int> width = intArg(args[2], "너비");
    if (!width) return width.error();
    Result<int> rotation = args.size() > 3 ? intArg(args[3], "회전") : Result<int>(0);
    if (!rotation) return rotation.error();
    std::string out;
    if (args.size() > 4) {
      if (!args[4].is_string()) return Error("RenderPage: 저장 경로는 문자열이어야 합니다");
      out = args[4].get<std::string>();
    }
    request.drawing.pageNo = *page;
    request.drawing.width = *width;
    request.drawing.rotation = *rotation;
    request.drawing.format = endsWithPng(out) ? PictureFormat::kPng : PictureFormat::kJpeg;
    auto picture = app.pagePictures().Draw(request);
    if (!picture) return Errorf("페이지를 그리지 못했습니다: %w", {picture.error()});
    const Picture& pic = **picture;
    if (out.empty()) return Json(std::string("data:") + pic.contentType() + ";base64," + Base64Encode(pic.bytes));
    // Replaced whole: a failed write leaves the earlier file, never half a picture.
    if (!WriteFileWhole(out, pic.bytes)) return Errorf("그림 파일을 쓸 수 없습니다: %s", {out});
    return Json(out);
  }, {"string", "integer", "integer", "integer?", "string?"});
  addSetSheet(app, ops);
}

}  // namespace quarvel
