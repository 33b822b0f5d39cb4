#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/menu.hpp"

namespace lumera::gtk {

using MenuActivation = std::function<void(const std::string& id)>;

// GTK menus built from the program's menus. Each keeps its widget and the connections of its
// items; choosing an item calls the activation with the item's id.
class GtkMenuWidget {
 public:
  // A menu bar holds its items directly in the bar; a pop-up menu opens over a window.
  enum class Kind { MenuBar, Popup };

  GtkMenuWidget(Kind kind, const shell::Menu& menu, MenuActivation on_activated);
  GtkMenuWidget(const GtkMenuWidget&) = delete;
  GtkMenuWidget& operator=(const GtkMenuWidget&) = delete;
  ~GtkMenuWidget();

  GtkWidget* widget() const { return GTK_WIDGET(shell_.get()); }

 private:
  GObjectPtr<GtkMenuShell> shell_;
  MenuActivation on_activated_;
  std::vector<SignalConnection> activations_;
};

// The mouse press a pop-up menu answers, such as the right-click the page turned into a request
// for the program's menu.
struct MenuTrigger {
  guint32 time = GDK_CURRENT_TIME;
  guint button = GDK_BUTTON_SECONDARY;
};

// Pops `menu` up at the pointer's current place over `widget`'s window. A menu needs the event
// that opened it; when none is being handled (the request came from the page, not from a
// click GTK is delivering), a button press at the pointer's place, with the time and button of
// `trigger`, stands in for it.
bool popup_at_pointer(GtkMenu* menu, GtkWidget* widget, const MenuTrigger& trigger);

}  // namespace lumera::gtk
