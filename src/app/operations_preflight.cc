#include "app/app.h"
#include "app/operations.h"
#include "preflight/preflight.h"

namespace quarvel {

// MakeCover's request, and from it what preflight also asks: whether the
// cover is made as PDF/X-4 ("pdfx": "x4").
struct PreflightRequest {
  CoverParams params;
  PreflightOptions options;
};

Status DecodeJson(const Json& j, PreflightRequest& out) {
  if (Status st = DecodeJson(j, out.params); !st) return st;
  out.options.pdfx = j.is_object() && j.value("pdfx", Json()) == "x4";
  return Status::Ok();
}

void RegisterPreflightOperations(App&, OperationTable& ops) {
  // The findings as a list (empty: nothing to say).
  ops.Add("Preflight", [](PreflightRequest r) -> Result<Json> {
    auto findings = Preflight(r.params, r.options);
    if (!findings) return findings.error();
    return EncodeJson(findings.value());
  });
}

}  // namespace quarvel
