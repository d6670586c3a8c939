#include "app/app.h"
#include "app/operations.h"
#include "spine/auto_spine.h"

namespace quarvel {

// Typeset spines: GenerateSpineFromText.
void RegisterSpineOperations(App& /*app*/, OperationTable& ops) {
  ops.Add("GenerateSpineFromText",
          [](const SpineTextSpec& spec) { return GenerateSpineFromText(spec); });
}

}  // namespace quarvel
