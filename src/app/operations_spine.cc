#include "app/app.h"
#include "app/operations.h"

namespace quarvel {

// Typeset spines: GenerateSpineFromText.
void RegisterSpineOperations(App& /*app*/, OperationTable& /*ops*/) {}

}  // namespace quarvel
