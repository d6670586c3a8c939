#include <algorithm>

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
  // PrintPDF(path, printer[, copies]): copies 1 when left out.
  ops.AddRaw("PrintPDF", [&app](const Json& args) -> OpResult {
    if (!args.is_array() || args.size() < 2 || args.size() > 3 || !args[0].is_string() ||
        !args[1].is_string() || (args.size() == 3 && !args[2].is_number_integer())) {
      return Error("PrintPDF: 인수는 경로, 프린터(문자열)와 매수(정수)입니다");
    }
    const long long copies = args.size() == 3 ? args[2].get<long long>() : 1;
    // Progress goes to the interface once the shell is attached, else nowhere.
    PrintEventSink emit = [&app](const std::string& event, const Json& payload) {
      if (Shell* shell = app.ctx.load()) shell->Emit(event, payload);
    };
    Status printed = app.printJobs().PrintPDF(
        args[0].get<std::string>(), args[1].get<std::string>(), emit,
        static_cast<int>(std::clamp<long long>(copies, -1, kMaxPrintCopies + 1)));
    if (!printed) return printed.error();
    return Json(nullptr);
  }, {"string", "string", "integer?"});
}

}  // namespace quarvel
