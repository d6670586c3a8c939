// The window's file dialogs (GtkFileChooserNative, the desktop's own chooser
// where there is a portal). Main loop only; each returns once the user has
// chosen, an empty answer when the dialog was cancelled.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "platform/shell.h"

namespace quarvel {

// The files chosen to open, one or (with `multiple`) several.
Result<std::vector<std::string>> RunOpenDialog(GtkWindow* parent, const DialogOptions& options,
                                               bool multiple);
// The file chosen to save to ("" when cancelled); an existing file is only
// chosen after the dialog asked to overwrite it.
Result<std::string> RunSaveDialog(GtkWindow* parent, const DialogOptions& options);

}  // namespace quarvel
