/*
 * Offers spine typesetting as an operation; the request alone determines the call, so App is
 * unused.
 */
#include "app/app.h"
#include "app/operations.h"
#include "spine/auto_spine.h"

namespace quarvel {

// Typeset spines: GenerateSpineFromText.
void RegisterSpineOperations(App& /*app*/, OperationTable& ops) {
  ops.Add("GenerateSpineFromText",
          [](const SpineTextRequest& request) { return GenerateSpineFromText(request); });
}

}  // namespace quarvel
