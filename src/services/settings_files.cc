/*
 * Carries settings documents between the page and the disk through the shell's dialogs. Saving
 * checks the text before it asks for a name, then copies run-only source files beside the target,
 * and writes the document last, because its text must already name those copies. From the copying
 * on, each failure has to take the copies back. Loading picks a path and leaves all checks to the
 * reader that also serves paths chosen elsewhere.
 */
#include "services/settings_files.h"

#include "core/files.h"
#include "core/format.h"
#include "core/strings.h"
#include "services/settings_document.h"
#include "services/settings_uploads.h"

namespace quarvel {
namespace {

FileFilter SettingsFilter() {
  return FileFilter{"Ostrel Quarvel 문서 (*.qrvx)", {"*.qrvx", "*.QRVX"}, {}};
}

}  // namespace

DialogOptions SettingsSaveDialog() {
  DialogOptions options;
  options.title = "Ostrel Quarvel 설정 저장";
  options.defaultFilename = "Quarvel-설정.qrvx";
  options.filters = {SettingsFilter()};
  return options;
}

DialogOptions SettingsOpenDialog() {
  DialogOptions options;
  options.title = "Ostrel Quarvel 설정 불러오기";
  options.filters = {SettingsFilter()};
  return options;
}

Result<std::string> SaveUISettingsJSON(Shell& shell, std::string_view text, std::time_t now,
                                       const std::string& runFolder) {
  std::string trimmed = TrimSpace(text);
  if (trimmed.empty()) return Error("저장할 설정 내용이 없습니다");
  auto doc = ParseUISettingsDocument(trimmed);
  if (!doc) return Errorf("설정 JSON 형식이 올바르지 않습니다: %w", {doc.error()});
  FillSettingsDefaults(doc.value(), now);

  auto chosen = shell.SaveFileDialog(SettingsSaveDialog());
  if (!chosen) return chosen.error();
  std::string path = TrimSpace(chosen.value());
  // An empty path means the dialog was cancelled: an empty result, not an error.
  if (path.empty()) return std::string();
  // Appended, never exchanged: "job.txt" becomes "job.txt.qrvx".
  if (!HasSettingsExtension(path)) path += kSettingsExtension;
  // A link in the chosen name stays a link: the file it leads to is written.
  auto target = FinalLinkTarget(path);
  if (!target) return Errorf("설정 파일 저장 실패: %w", {target.error()});

  // Given the link's target, not the chosen name, so the copies lie beside the file really
  // written. On failure it has already cleaned up after itself, so the next line only reports.
  auto kept = KeepRunFiles(doc->Sets, runFolder, *target);
  if (!kept) return Errorf("설정 파일 저장 실패: %w", {kept.error()});
  doc->Sets = kept->sets;
  // Formatted after the paths were replaced, since the new names change the size that is checked
  // against the limit.
  auto content = FormatUISettingsDocument(doc.value());
  if (!content) {
    RemoveKeptRunFiles(*kept);
    return Errorf("설정 파일 저장 실패: %w", {content.error()});
  }

  // Written beside the target, flushed, and renamed over it: a failed or
  // interrupted save leaves the earlier document as it was (and no copies).
  Status written = WriteFileWhole(*target, *content, /*syncToDisk=*/true);
  if (!written) {
    RemoveKeptRunFiles(*kept);
    return Errorf("설정 파일 저장 실패: %w", {written.error()});
  }
  // The recent list and the caller get the name the user chose, not the link's target.
  shell.AddRecentFile(path, kSettingsMimeType);
  return path;
}

Result<std::string> LoadUISettingsJSON(Shell& shell) {
  auto chosen = shell.OpenFileDialog(SettingsOpenDialog(), /*multiple=*/false);
  if (!chosen) return chosen.error();
  std::string path = chosen.value().empty() ? std::string() : TrimSpace(chosen.value().front());
  if (path.empty()) return std::string();
  auto text = ReadUISettingsFile(path);
  // Only a document that passed the checks enters the recent list.
  if (text) shell.AddRecentFile(path, kSettingsMimeType);
  return text;
}

Result<std::string> ReadUISettingsFile(const std::string& path) {
  if (!HasSettingsExtension(path)) {
    return Error(".qrvx 형식의 Ostrel Quarvel 문서만 불러올 수 있습니다");
  }
  auto content = ReadFileBounded(path, kMaxSettingsDocumentBytes);
  if (!content) return Errorf("설정 파일 읽기 실패: %w", {content.error()});
  auto doc = ParseUISettingsDocument(content.value());
  if (!doc) return Errorf("설정 JSON을 해석할 수 없습니다: %w", {doc.error()});
  // A document without a kind is accepted; only a different kind is refused.
  if (!doc->Kind.empty() && doc->Kind != kSettingsKind) {
    return Errorf("Quarvel 설정 파일이 아닙니다 (kind=%s)", {doc->Kind});
  }
  // The parsed envelope served as a check only: the bytes go back as read, with no defaults filled
  // in.
  return std::move(content.value());
}

}  // namespace quarvel
