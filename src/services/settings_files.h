// Settings documents on disk: the save dialog and writing, the open dialog
// and reading. Both show the shell's file dialogs; neither keeps state.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "core/error.h"
#include "platform/shell.h"

namespace quarvel {

DialogOptions SettingsSaveDialog();
DialogOptions SettingsOpenDialog();

// Checks and fills the envelope of `text`, asks for a file name and writes
// the document there (".qrvx" appended when the name lacks it). The file is
// replaced as a whole or not at all; a symbolic link under the name stays and
// the file it leads to is written. Values nested too deep, or a file form
// over kMaxSettingsDocumentBytes, are refused before anything is written. Gives the written path, or "" when the
// dialog was cancelled. `now` fills a missing "savedAt". Files of the sets
// inside `runFolder` (removed when the run ends; "" for none) are copied
// beside the document and named there (services/settings_uploads.h).
Result<std::string> SaveUISettingsJSON(Shell& shell, std::string_view text, std::time_t now,
                                       const std::string& runFolder = "");

// Asks for a ".qrvx" file and gives its bytes unchanged once its envelope
// reads and its kind is ours (or empty); "" when the dialog was cancelled.
Result<std::string> LoadUISettingsJSON(Shell& shell);

// The checks and reading of LoadUISettingsJSON for a path already chosen (a
// document given on the command line): the ".qrvx" extension, the envelope
// and the kind; the file's bytes unchanged.
Result<std::string> ReadUISettingsFile(const std::string& path);

}  // namespace quarvel
