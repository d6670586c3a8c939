// Registration of the operations of one area each, into App's table.
#pragma once

#include "core/error.h"

namespace quarvel {

class App;
class OperationTable;
class Shell;

// The window shell for an operation that shows a file dialog; an error when
// the window is not there yet.
Result<Shell*> DialogShell(App& app);

void RegisterConfigOperations(App& app, OperationTable& ops);
void RegisterCoverOperations(App& app, OperationTable& ops);
void RegisterPdfOperations(App& app, OperationTable& ops);
void RegisterPictureOperations(App& app, OperationTable& ops);
void RegisterPageTextOperations(App& app, OperationTable& ops);
void RegisterSpineOperations(App& app, OperationTable& ops);
void RegisterDesktopOperations(App& app, OperationTable& ops);
void RegisterSettingsOperations(App& app, OperationTable& ops);
void RegisterSpeechOperations(App& app, OperationTable& ops);
void RegisterPrintOperations(App& app, OperationTable& ops);
void RegisterPreflightOperations(App& app, OperationTable& ops);
void RegisterCompanionOperations(App& app, OperationTable& ops);
void RegisterTemplateOperations(App& app, OperationTable& ops);
void RegisterPaperOperations(App& app, OperationTable& ops);

}  // namespace quarvel
