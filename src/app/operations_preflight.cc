#include "app/app.h"
#include "app/operations.h"
#include "preflight/preflight.h"

namespace quarvel {

void RegisterPreflightOperations(App&, OperationTable& ops) {
  // The same request as MakeCover; the findings as a list (empty: nothing to say).
  ops.Add("Preflight", [](CoverParams p) -> Result<Json> {
    auto findings = Preflight(p);
    if (!findings) return findings.error();
    return EncodeJson(findings.value());
  });
}

}  // namespace quarvel
