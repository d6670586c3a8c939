// What the backend needs from the window shell (GTK window, browser host, or a
// fake in tests): events to the page, file dialogs, window control, warnings.
// The start hook receives one of these; App keeps it as its `ctx`.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"

namespace quarvel {

// One choice of the dialog's file type list. A file matches when it matches
// any pattern or any MIME type; patterns are case-sensitive, so a filter lists
// every spelling it accepts ("*.pdf", "*.PDF").
struct FileFilter {
  std::string displayName;            // "PDF 파일 (*.pdf)"
  std::vector<std::string> patterns;  // {"*.pdf", "*.PDF"}
  std::vector<std::string> mimeTypes; // {"application/pdf"}
};

struct DialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string defaultDirectory;
  std::string defaultFilename;
};

// The content types of the files the program opens and writes.
inline constexpr const char* kPdfMimeType = "application/pdf";
inline constexpr const char* kSettingsMimeType = "application/x-quarvel-settings";

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends a named event with a JSON payload to the page; safe from any thread.
  virtual void Emit(const std::string& event, const nlohmann::json& payload) = 0;

  // Open dialogs give the chosen paths, an empty list on cancel.
  virtual Result<std::vector<std::string>> OpenFileDialog(const DialogOptions& options,
                                                          bool multiple) = 0;
  // A save dialog gives the chosen path, "" on cancel.
  virtual Result<std::string> SaveFileDialog(const DialogOptions& options) = 0;

  // Adds a file the user opened or saved, or that was made for them, to the
  // desktop's recently used files; a host without such a list does nothing.
  virtual void AddRecentFile(const std::string& path, const std::string& mimeType) {
    (void)path;
    (void)mimeType;
  }

  virtual void ShowWindow() = 0;  // show, restore and raise the window
  virtual void Quit() = 0;        // orderly end of the application
  virtual void LogWarning(const std::string& text) = 0;
};

}  // namespace quarvel
