/*
 * Saves the working settings document to one file and reads it back at a later start. A save
 * checks and completes the document, has the run's files copied, and writes the document last, so
 * that it names the copies; if formatting or writing fails, the copies are given up again.
 */
#include "services/kept_work.h"

#include "core/files.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/strings.h"
#include "services/settings_document.h"
#include "services/settings_files.h"
#include "services/settings_uploads.h"

namespace quarvel {

std::string KeptWorkFile() { return JoinPath(UserStateDir(), "work.qrvx"); }

Status KeepWork(const std::string& file, std::string_view text, std::time_t now,
                const std::string& runFolder) {
  auto doc = ParseUISettingsDocument(TrimSpace(text));
  if (!doc) return Errorf("작업 상태를 저장하지 못했습니다: %w", {doc.error()});
  // A document without a kind is accepted; one with a different kind is refused.
  if (!doc->Kind.empty() && doc->Kind != kSettingsKind) {
    return Errorf("작업 상태를 저장하지 못했습니다: 설정 문서가 아닙니다 (kind=%s)", {doc->Kind});
  }
  FillSettingsDefaults(doc.value(), now);
  // Only the owner may enter a newly made folder. It must exist before files are copied into it.
  Status folder = MakeDirAll(DirName(file), 0700);
  if (!folder) return Errorf("작업 상태를 저장하지 못했습니다: %w", {folder.error()});
  auto kept = KeepRunFiles(doc->Sets, runFolder, file);
  if (!kept) return Errorf("작업 상태를 저장하지 못했습니다: %w", {kept.error()});
  doc->Sets = kept->sets;
  auto content = FormatUISettingsDocument(doc.value());
  if (!content) {
    RemoveKeptRunFiles(*kept);
    return Errorf("작업 상태를 저장하지 못했습니다: %w", {content.error()});
  }
  Status written = WriteFileWhole(file, *content, /*syncToDisk=*/true);
  if (!written) {
    RemoveKeptRunFiles(*kept);
    return Errorf("작업 상태를 저장하지 못했습니다: %w", {written.error()});
  }
  return Status::Ok();
}

Result<std::string> ReadKeptWork(const std::string& file) {
  // Nothing kept yet is a success with empty text, not an error.
  if (!FileExists(file)) return std::string();
  // Read and checked as any settings document the user opens.
  auto text = ReadUISettingsFile(file);
  if (!text) return Errorf("이전 작업을 불러오지 못했습니다: %w", {text.error()});
  return text;
}

}  // namespace quarvel
