/*
 * Builds a libdbusmenu item tree from a flat shell::Menu and exports it through a DbusmenuServer
 * at object_path. The activation signal of each item that is not a separator is connected to
 * on_activated_ with that item's id.
 */
#include "shell/gtk/dbus_menu.hpp"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

namespace lumera::gtk {

DbusMenu::DbusMenu(std::string object_path, const shell::Menu& menu,
                   std::function<void(const std::string& id)> on_activated)
    : object_path_(std::move(object_path)),
      on_activated_(std::move(on_activated)),
      server_(GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(object_path_.c_str()))),
      root_(GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new())) {
  // Items are appended in menu order. Separators get neither a label nor an activation handler.
  for (const auto& entry : menu.items) {
    auto item = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
    if (entry.separator) {
      dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE,
                                     DBUSMENU_CLIENT_TYPES_SEPARATOR);
    } else {
      dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
      dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED,
                                          entry.enabled ? TRUE : FALSE);
      activations_.push_back(Signal<void(DbusmenuMenuitem*, guint)>::connect(
          item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
          [this, id = entry.id](DbusmenuMenuitem*, guint) {
            if (on_activated_) on_activated_(id);
          }));
    }
    dbusmenu_menuitem_child_append(root_.get(), item.get());
  }
  dbusmenu_server_set_root(server_.get(), root_.get());
}

}  // namespace lumera::gtk
