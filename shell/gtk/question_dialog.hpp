#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/window.hpp"

namespace lumera::gtk {

// Shows `question` in a modal dialog on `parent` and returns at once. `reply` runs once: with the
// button the user chose, or Dismissed when the dialog is closed otherwise (Escape, the close
// button) or goes away with its parent.
void ask_in_dialog(GtkWindow* parent, const shell::Question& question,
                   std::function<void(shell::Reply)> reply);

}  // namespace lumera::gtk
