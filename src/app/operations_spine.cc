#include "app/app.h"
#include "app/operations.h"
#include "spine/auto_spine.h"

namespace quarvel {

// Typeset spines: GenerateSpineFromText. The new spine PDF, written by the
// backend itself, is served like a read source file, so that its page
// picture shows in the set's spine slot.
void RegisterSpineOperations(App& app, OperationTable& ops) {
  ops.Add("GenerateSpineFromText", [&app](const SpineTextRequest& request) {
    Result<Json> spine = GenerateSpineFromText(request);
    if (spine) app.servedFiles().Allow(spine->value("filePath", ""));
    return spine;
  });
}

}  // namespace quarvel
