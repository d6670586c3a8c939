#include "app/app.h"
#include "app/operations.h"
#include "print/print_jobs.h"

namespace quarvel {

// Printing: ListPrinters, OpenPrinterPreferences, GetPDFPageCount and the
// print job frame BeginPrintJob / PrintPDF / CancelPrintJob / EndPrintJob.
void RegisterPrintOperations(App& app, OperationTable& ops) {
  ops.Add("ListPrinters", [&app]() { return app.printJobs().ListPrinters(); });
  ops.Add("OpenPrinterPreferences",
          [&app](std::string printer) { return app.printJobs().OpenPrinterPreferences(printer); });
  ops.Add("GetPDFPageCount", [](std::string path) { return GetPDFPageCount(path); });
  ops.Add("BeginPrintJob", [&app]() { app.printJobs().BeginPrintJob(); });
  ops.Add("CancelPrintJob", [&app]() { app.printJobs().CancelPrintJob(); });
  ops.Add("EndPrintJob", [&app]() { app.printJobs().EndPrintJob(); });
  ops.Add("PrintPDF", [&app](std::string path, std::string printer) {
    // Progress goes to the interface once the shell is attached, else nowhere.
    PrintEventSink emit = [&app](const std::string& event, const Json& payload) {
      if (Shell* shell = app.ctx.load()) shell->Emit(event, payload);
    };
    return app.printJobs().PrintPDF(path, printer, emit);
  });
}

}  // namespace quarvel
