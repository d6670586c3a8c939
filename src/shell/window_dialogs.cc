/*
 * Runs the native open and save choosers and turns their answers into plain strings. Both dialogs
 * get their title, filters and starting folder from one helper, then set what is particular to
 * them and block in gtk_native_dialog_run. Cancelling is not an error: the result is then an empty
 * list or an empty string.
 */
#include "shell/window_dialogs.h"

namespace quarvel {

namespace {

// The caller owns the returned chooser and must unref it, since a native dialog is a plain GObject
// that no parent container frees.
GtkFileChooserNative* makeChooser(GtkWindow* parent, const DialogOptions& options,
                                  GtkFileChooserAction action) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      options.title.c_str(), parent, action, action == GTK_FILE_CHOOSER_ACTION_SAVE ? "저장" : "열기",
      "취소");
  // Patterns and MIME types within one filter are alternatives: a file that matches one of them is
  // listed.
  for (const FileFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.displayName.c_str());
    for (const std::string& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    for (const std::string& m : f.mimeTypes) gtk_file_filter_add_mime_type(filter, m.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);  // takes the filter
  }
  if (!options.defaultDirectory.empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), options.defaultDirectory.c_str());
  }
  return chooser;
}

}  // namespace

Result<std::vector<std::string>> RunOpenDialog(GtkWindow* parent, const DialogOptions& options,
                                               bool multiple) {
  GtkFileChooserNative* chooser = makeChooser(parent, options, GTK_FILE_CHOOSER_ACTION_OPEN);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  std::vector<std::string> paths;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // The list and each name in it belong to the caller, so each string is copied before it is
    // freed, and the list nodes go last.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* f = files; f; f = f->next) {
      paths.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  g_object_unref(chooser);
  return paths;
}

Result<std::string> RunSaveDialog(GtkWindow* parent, const DialogOptions& options) {
  GtkFileChooserNative* chooser = makeChooser(parent, options, GTK_FILE_CHOOSER_ACTION_SAVE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!options.defaultFilename.empty()) {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), options.defaultFilename.c_str());
  }
  std::string path;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    // GTK gives null when the choice has no local path; a std::string must not be built from that,
    // so the path stays empty.
    if (chosen) path = chosen;
    g_free(chosen);
  }
  g_object_unref(chooser);
  return path;
}

}  // namespace quarvel
