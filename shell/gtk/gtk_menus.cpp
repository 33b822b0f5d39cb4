#include "shell/gtk/gtk_menus.hpp"

namespace lumera::gtk {

GtkMenuWidget::GtkMenuWidget(Kind kind, const shell::Menu& menu, MenuActivation on_activated)
    : shell_(GObjectPtr<GtkMenuShell>::adopt(GTK_MENU_SHELL(
          g_object_ref_sink(kind == Kind::MenuBar ? gtk_menu_bar_new() : gtk_menu_new())))),
      on_activated_(std::move(on_activated)) {
  for (const auto& entry : menu.items) {
    GtkWidget* item = entry.separator ? gtk_separator_menu_item_new()
                                      : gtk_menu_item_new_with_label(entry.label.c_str());
    gtk_widget_set_sensitive(item, entry.enabled ? TRUE : FALSE);
    if (!entry.separator) {
      activations_.push_back(Signal<void(GtkMenuItem*)>::connect(
          item, "activate", [this, id = entry.id](GtkMenuItem*) {
            // The handler may replace this menu; keep what the call needs out of it first.
            const auto activation = on_activated_;
            const auto chosen = id;
            if (activation) activation(chosen);
          }));
    }
    gtk_widget_show(item);
    gtk_menu_shell_append(shell_.get(), item);
  }
  if (kind == Kind::MenuBar) {
    // A menu bar opens an item's submenu on a quick click and acts only on a second one. Its
    // items here have no submenu: a click chooses the item at once.
    activations_.push_back(Signal<gboolean(GtkWidget*, GdkEventButton*)>::connect(
        shell_.get(), "button-release-event", [this](GtkWidget*, GdkEventButton*) -> gboolean {
          GtkWidget* item = gtk_menu_shell_get_selected_item(shell_.get());
          if (item == nullptr || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) != nullptr) {
            return FALSE;
          }
          gtk_menu_shell_activate_item(shell_.get(), item, TRUE);
          return TRUE;
        }));
  }
}

GtkMenuWidget::~GtkMenuWidget() {
  activations_.clear();
  if (shell_) gtk_widget_destroy(GTK_WIDGET(shell_.get()));
}

bool popup_at_pointer(GtkMenu* menu, GtkWidget* widget, const MenuTrigger& trigger) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return false;
  if (GdkEvent* current = gtk_get_current_event()) {
    gtk_menu_popup_at_pointer(menu, current);
    gdk_event_free(current);
    return true;
  }
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return false;
  int x = 0;
  int y = 0;
  gdk_window_get_device_position(window, pointer, &x, &y, nullptr);
  int root_x = 0;
  int root_y = 0;
  gdk_window_get_root_coords(window, x, y, &root_x, &root_y);

  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(window));
  press->button.send_event = TRUE;
  // GTK measures the release of the button against this time: a release soon after the press
  // that opened the menu leaves the menu open. The page asks for the menu while the user's
  // right-click is still under way, so its release often reaches the menu after it showed; with
  // no time of its own the stand-in would let that release close the menu at once.
  press->button.time = trigger.time;
  press->button.x = x;
  press->button.y = y;
  press->button.x_root = root_x;
  press->button.y_root = root_y;
  press->button.button = trigger.button;
  gdk_event_set_device(press, pointer);
  gtk_menu_popup_at_pointer(menu, press);
  gdk_event_free(press);
  return true;
}

}  // namespace lumera::gtk
