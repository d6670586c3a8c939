/*
 * Plays back prepared dialog answers: take() hands them out in order under the lock, and NextOpen
 * and NextSave check the type.
 */
#include "platform/script_dialogs.h"

#include "core/files.h"
#include "core/format.h"

namespace quarvel {

Result<ScriptedDialogs> ScriptedDialogs::FromFile(const std::string& path) {
  Result<std::string> text = ReadFile(path);
  if (!text) return Errorf("대화 상자 답 파일을 읽지 못했습니다: %w", {text.error()});
  // The false turns off exceptions; bad JSON comes back as a discarded value.
  nlohmann::json answers = nlohmann::json::parse(text.value(), nullptr, false);
  if (answers.is_discarded() || !answers.is_array()) {
    return Errorf("대화 상자 답 파일은 JSON 배열이어야 합니다: %s", {path});
  }
  return ScriptedDialogs(std::move(answers));
}

nlohmann::json ScriptedDialogs::take() {
  std::lock_guard<std::mutex> lock(mu_);
  // Becomes JSON null, so running out looks the same as a cancel.
  if (next_ >= answers_.size()) return nullptr;
  return answers_[next_++];
}

Result<std::vector<std::string>> ScriptedDialogs::NextOpen(bool multiple) {
  // The answer is used up even if a check below rejects it; the next dialog gets the following
  // one.
  nlohmann::json a = take();
  std::vector<std::string> paths;
  if (a.is_null()) return paths;
  // A single path "a.pdf" is treated as ["a.pdf"].
  if (a.is_string()) a = nlohmann::json::array({a});
  if (!a.is_array()) return Error("대화 상자 답이 경로 목록이 아닙니다");
  for (const auto& p : a) {
    if (!p.is_string()) return Error("대화 상자 답이 경로 목록이 아닙니다");
    paths.push_back(p.get<std::string>());
  }
  if (!multiple && paths.size() > 1) return Error("파일 하나를 고르는 대화 상자에 여러 경로가 주어졌습니다");
  return paths;
}

Result<std::string> ScriptedDialogs::NextSave() {
  nlohmann::json a = take();
  if (a.is_null()) return std::string();
  if (!a.is_string()) return Error("저장 대화 상자 답이 경로가 아닙니다");
  return a.get<std::string>();
}

}  // namespace quarvel
