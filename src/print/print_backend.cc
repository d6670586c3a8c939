/*
 * Puts the program's printing rules and Korean messages over a Spooler. Printer names are trimmed
 * here, and a blank one is looked up as the default printer before the spooler is called; errors
 * from the service are wrapped in a message for the user. A print goes through the path check, the
 * choice of printer, a cancellation check and the sheet size, and then waits in submit until the
 * job ends.
 */
#include "print/print_backend.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "core/format.h"
#include "core/strings.h"
#include "pdfinput/page_info.h"

namespace quarvel {

const char* const kPrintCancelledMessage = "인쇄가 취소되었습니다";

PrintBackend::PrintBackend(std::shared_ptr<Spooler> spooler) : spooler_(std::move(spooler)) {}

Result<std::vector<Printer>> PrintBackend::listPrinters() {
  auto names = spooler_->destinationNames();
  if (!names) return Errorf("프린터 목록을 가져오지 못했습니다: %w", {names.error()});
  // A failing default lookup counts as no default.
  auto def = defaultPrinterName();
  return printerList(*names, def ? *def : std::string());
}

Result<std::string> PrintBackend::defaultPrinterName() {
  auto def = spooler_->defaultDestination();
  if (!def) return Errorf("기본 프린터를 확인하지 못했습니다: %w", {def.error()});
  return TrimSpace(*def);
}

Status PrintBackend::openPreferences(const std::string& printer) {
  std::string name = TrimSpace(printer);
  if (name.empty()) {
    auto def = defaultPrinterName();
    if (!def) return def.error();
    name = TrimSpace(*def);
  }
  if (name.empty()) return Error("설정할 프린터를 선택하세요");
  Status st = spooler_->openSettings(name);
  if (!st) return Errorf("프린터 기본 설정 창을 열지 못했습니다: %w", {st.error()});
  return Status::Ok();
}

Result<SheetSize> pdfSheetSize(const std::string& path) {
  auto pages = readPdfPageBoundaries(path);
  if (!pages) return pages.error();
  for (const auto& p : *pages) {
    if (!p.mediaBox) continue;
    // The corners of a box may come in either order, so the absolute difference is taken.
    double w = std::fabs(p.mediaBox->urx - p.mediaBox->llx);
    double h = std::fabs(p.mediaBox->ury - p.mediaBox->lly);
    // In C++ -90 % 360 stays -90; adding 360 and reducing again gives 270, so a 612 by 792 page
    // with that rotation is reported as 792 by 612.
    long long turn = ((p.rotate % 360) + 360) % 360;
    if (turn == 90 || turn == 270) std::swap(w, h);
    if (w > 0 && h > 0) return SheetSize{w, h};
  }
  return Error("PDF에 크기가 있는 페이지가 없습니다");
}

Result<std::string> AbsolutePrintPath(const std::string& path) {
  std::string trimmed = TrimSpace(path);
  if (trimmed.empty()) return Error("인쇄할 파일 경로가 없습니다");
  std::error_code ec;
  auto p = std::filesystem::absolute(trimmed, ec);
  if (ec) return Errorf("인쇄 파일 경로 확인 실패: %w", {Error(ec.message())});
  // Works on the text alone: "/a/b/../c.pdf" becomes "/a/c.pdf" without a look at the disk, so
  // callers still have to check that the file exists.
  return p.lexically_normal().string();
}

Status PrintBackend::printFileContext(const CancelContext& ctx, const std::string& path,
                                      const std::string& printer,
                                      const JobProgressFn& progress) {
  Result<std::string> absolute = AbsolutePrintPath(path);
  if (!absolute) return absolute.error();
  const std::string& abs = *absolute;
  struct stat st {};
  if (::stat(abs.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    return Errorf("인쇄할 파일을 찾을 수 없습니다: %s", {abs});
  }
  std::string name = TrimSpace(printer);
  if (name.empty()) {
    auto def = defaultPrinterName();
    // Unlike openPreferences, a failed lookup does not stop the call: the name stays empty, which
    // submit takes as the service's own default.
    if (def) name = TrimSpace(*def);
  }
  auto failed = [&name](const Error& cause) {
    if (name.empty()) return Errorf("기본 프린터로 인쇄하지 못했습니다: %w", {cause});
    return Errorf("프린터 \"%s\"로 인쇄하지 못했습니다: %w", {name, cause});
  };
  if (ctx.Done()) return Error(kPrintCancelledMessage);

  // The sheet keeps the PDF's own size: a service left to its default paper
  // would shrink a cover onto A4. A file whose size cannot be read is still
  // handed over; the service then decides.
  std::optional<SheetSize> sheet;
  if (auto size = pdfSheetSize(abs)) sheet = *size;

  Status sent = spooler_->submit(ctx, abs, name, sheet, progress);
  if (!sent) {
    // The context may have ended while the spooler reports some other error, so both signs are
    // checked. The message is returned bare, without the printer's name, because callers compare
    // its text.
    if (ctx.Done() || sent.error().message() == kPrintCancelledMessage) {
      return Error(kPrintCancelledMessage);
    }
    return failed(sent.error());
  }
  return Status::Ok();
}

}  // namespace quarvel
