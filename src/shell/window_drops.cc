/*
 * Joins two signals of one drag, its data and its drop, into a single call of the sink. The data
 * handler keeps the paths and the drag context, the drop handler keeps the position, and whichever
 * completes the pair delivers.
 */
#include "shell/window_drops.h"

namespace quarvel {

void WindowDrops::Attach(GtkWidget* view) {
  g_signal_connect(view, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint, gint,
                                  GtkSelectionData* data, guint, guint, gpointer self) {
                     static_cast<WindowDrops*>(self)->onData(context, data);
                   }),
                   this);
  g_signal_connect(view, "drag-drop",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gint x, gint y, guint,
                                  gpointer self) -> gboolean {
                     auto* drops = static_cast<WindowDrops*>(self);
                     drops->dropPending_ = true;
                     drops->dropX_ = x;
                     drops->dropY_ = y;
                     // Data already kept for this very context is delivered now; otherwise
                     // dropPending_ leaves the delivery to onData.
                     if (drops->dragContext_ == context) drops->deliver();
                     return FALSE;  // WebKit goes on and gives the page its drop event
                   }),
                   this);
}

void WindowDrops::onData(GdkDragContext* context, GtkSelectionData* data) {
  gchar** uris = gtk_selection_data_get_uris(data);
  // Dragged text and other data without URIs leave the kept state untouched.
  if (!uris) return;
  dragContext_ = context;
  // Replaces the earlier list, so data received twice in one drag does not name a file twice.
  dragPaths_.clear();
  for (gchar** u = uris; *u; ++u) {
    gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
    // A URI that is not a local file converts to null and is skipped.
    if (path) dragPaths_.emplace_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  if (dropPending_) deliver();
}

void WindowDrops::deliver() {
  dropPending_ = false;
  dragContext_ = nullptr;
  if (dragPaths_.empty()) return;
  sink_(dropX_, dropY_, dragPaths_);
  dragPaths_.clear();
}

}  // namespace quarvel
