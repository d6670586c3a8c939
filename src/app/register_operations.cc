/*
 * Fills one operation table by running each area's registration once. Many of the handlers keep a
 * reference to app, so it must outlive every call made through ops.
 */
#include "app/app.h"
#include "app/operations.h"

namespace quarvel {

void RegisterOperations(App& app, OperationTable& ops) {
  RegisterConfigOperations(app, ops);
  RegisterCoverOperations(app, ops);
  RegisterPdfOperations(app, ops);
  RegisterPictureOperations(app, ops);
  RegisterPageTextOperations(app, ops);
  RegisterSpineOperations(app, ops);
  RegisterDesktopOperations(app, ops);
  RegisterSettingsOperations(app, ops);
  RegisterSpeechOperations(app, ops);
  RegisterPrintOperations(app, ops);
  RegisterPreflightOperations(app, ops);
  RegisterCompanionOperations(app, ops);
  RegisterTemplateOperations(app, ops);
  RegisterPaperOperations(app, ops);
}

}  // namespace quarvel
