#include "companions/combiner_request.h"

#include <sys/stat.h>


#include "companions/first_json_value.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/strings.h"

namespace quarvel {

Json EncodeJson(const PdfCombinerApplyRequest& r) {
  return Json{{"filePath", r.FilePath}, {"groupSize", r.GroupSize}, {"requestId", r.RequestID}};
}

namespace {

// The extension rule: the text from the last "." after the last slash or
// backslash.
bool endsInPdf(const std::string& path) {
  size_t sep = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return false;
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdf";
}

// The absolute, cleaned form of `path`; "" when it cannot be made.
std::string absolutePath(const std::string& path, const std::string& workingDir) {
  if (path.empty() || path.find('\0') != std::string::npos) return "";
  if (path[0] != '/' && workingDir.empty()) return "";
  return LexicallyNormal(path[0] == '/' ? path : JoinPath(workingDir, path));
}

}  // namespace

CombinerRequestCheck CheckCombinerRequest(std::string_view body, const std::string& workingDir) {
  CombinerRequestCheck check;
  auto refuse = [&](const char* message) {
    check.status = 400;
    check.message = message;
    return check;
  };
  if (body.size() > kCombinerBodyLimit) body = body.substr(0, kCombinerBodyLimit);
  Json value = FirstJsonValue(body);
  if (value.is_discarded()) return refuse(kCombinerBadRequest);
  PdfCombinerApplyRequest& r = check.request;
  std::string ignoredId;
  Status read = JsonRecordReader(value, "pdfCombinerApplyRequest")
                    .Field("filePath", r.FilePath)
                    .Field("groupSize", r.GroupSize)
                    .Field("requestId", ignoredId)
                    .status();
  if (!read) return refuse(kCombinerBadRequest);
  if (r.GroupSize != 2 && r.GroupSize != 3) return refuse(kCombinerBadGroupSize);
  std::string absolute = absolutePath(TrimSpace(r.FilePath), workingDir);
  if (absolute.empty() || !endsInPdf(absolute)) return refuse(kCombinerBadPath);
  // Only a regular file (after links) is handed on: a folder, a pipe or a
  // device would leave the page waiting on something that is no PDF.
  if (!IsRegularFile(absolute)) return refuse(kCombinerMissingFile);
  // The page compares paths exactly: the file is named by its real path
  // (links resolved), as the file dialogs name it.
  Result<std::string> real = ResolvePath(absolute);
  r.FilePath = real ? *real : absolute;
  return check;
}

}  // namespace quarvel
