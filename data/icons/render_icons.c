/* Draws the hicolor PNG icons from com.ostrel.Quarvel.svg. The PNGs are kept
 * in the repository, so building needs no SVG renderer; run this again after
 * changing the SVG:
 *   cc render_icons.c $(pkg-config --cflags --libs gdk-pixbuf-2.0) -o /tmp/render_icons
 *   /tmp/render_icons com.ostrel.Quarvel.svg .
 * (needs gdk-pixbuf's SVG loader, package librsvg2-common) */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>

int main(int argc, char** argv) {
  static const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
  if (argc != 3) {
    fprintf(stderr, "usage: %s ICON.svg OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    GError* error = NULL;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(argv[1], sizes[i], sizes[i], &error);
    if (!pixbuf) {
      fprintf(stderr, "%s\n", error->message);
      return 1;
    }
    char out[4096];
    snprintf(out, sizeof out, "%s/%dx%d.png", argv[2], sizes[i], sizes[i]);
    if (!gdk_pixbuf_save(pixbuf, out, "png", &error, "compression", "9", NULL)) {
      fprintf(stderr, "%s: %s\n", out, error->message);
      return 1;
    }
    g_object_unref(pixbuf);
  }
  return 0;
}
