// File dialogs answered from a list instead of a person, for browser tests:
// a JSON array with one answer per dialog, in order. An open dialog takes a
// list of paths (or one path), a save dialog a path; null cancels, and so
// does an exhausted list. An answer of the wrong kind is an error of that
// dialog.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"

namespace quarvel {

class ScriptedDialogs {
 public:
  // Reads the answers from a JSON file.
  static Result<ScriptedDialogs> FromFile(const std::string& path);
  explicit ScriptedDialogs(nlohmann::json answers) : answers_(std::move(answers)) {}
  ScriptedDialogs(ScriptedDialogs&& other) noexcept : answers_(std::move(other.answers_)), next_(other.next_) {}

  // Paths for an open dialog; empty on cancel.
  Result<std::vector<std::string>> NextOpen(bool multiple);
  // The path for a save dialog; "" on cancel.
  Result<std::string> NextSave();

 private:
  nlohmann::json take();

  std::mutex mu_;
  nlohmann::json answers_;
  size_t next_ = 0;
};

}  // namespace quarvel
