/*
 * Reads and writes plain text on the GTK CLIPBOARD selection obtained from gtk_clipboard_get.
 */
#include "shell/gtk/clipboard.hpp"

#include <gtk/gtk.h>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

shell::Status write_clipboard_text(std::string_view text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return shell::Status::failure("no clipboard");
  // Passing the explicit length means the view need not be null-terminated.
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  return shell::Status::ok();
}

std::optional<std::string> read_clipboard_text() {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return std::nullopt;
  // Blocks in a nested main loop until the owner answers. GCharPtr frees the returned text after
  // it is copied.
  GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

}  // namespace lumera::gtk
