/*
 * Looks for the combiner program under a fixed list of names and starts the first match. The order
 * of the candidates decides which copy wins. Launching is left to a starter passed in by the
 * caller, so the search itself does not depend on how processes are created.
 */
#include "companions/open_combiner.h"

#include <sys/stat.h>


#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "platform/processes.h"

namespace quarvel {

std::vector<std::string> PDFCombinerCandidates(const std::string& exeDir) {
  const std::string bin = JoinPath(exeDir, "build/bin");
  // Entries beginning with build/bin are relative and resolve against the working directory, not
  // exeDir.
  return {
      JoinPath(exeDir, "OstrelPDF"),     JoinPath(bin, "OstrelPDF"),     "build/bin/OstrelPDF",
      JoinPath(exeDir, "Ostrel_PDF"),    JoinPath(bin, "Ostrel_PDF"),    "build/bin/Ostrel_PDF",
      JoinPath(exeDir, "Sheet_Merge"),   JoinPath(bin, "Sheet_Merge"),   "build/bin/Sheet_Merge",
      JoinPath(exeDir, "Sheet_Combine"), JoinPath(bin, "Sheet_Combine"),
  };
}

Status OpenPDFCombinerIn(const std::string& exeDir, const ProgramStarter& start) {
  if (exeDir.empty()) {
    return Errorf("현재 프로그램 경로를 확인하지 못했습니다: %w",
                  {Error("/proc/self/exe를 읽을 수 없습니다")});
  }
  for (const std::string& candidate : PDFCombinerCandidates(exeDir)) {
    if (!FileExists(candidate) || IsDirectory(candidate)) continue;
    // The program starts in its own folder: a relative name would then point
    // elsewhere, so it is made absolute first.
    std::string path = AbsolutePath(candidate);
    if (path.empty()) path = candidate;
    // A start failure is returned at once; later candidates are tried only when earlier ones are
    // missing or are folders.
    if (Status started = start(path, DirName(path)); !started) {
      return Errorf("Ostrel PDF 실행 실패: %w", {started.error()});
    }
    return Status::Ok();
  }
  return Error(ErrorKind::kNotFound, "Ostrel PDF 프로그램(OstrelPDF)을 찾을 수 없습니다. Quarvel 실행 파일과 같은 폴더에 두세요");
}

Status OpenPDFCombiner() {
  return OpenPDFCombinerIn(ExecutableDir(), [](const std::string& path, const std::string& dir) {
    return StartDetached(path, {}, dir);
  });
}

}  // namespace quarvel
