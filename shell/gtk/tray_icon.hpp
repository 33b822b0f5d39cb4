#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/dbus_menu.hpp"
#include "shell/gtk/status_notifier_item.hpp"
#include "shell/menu.hpp"

namespace lumera::gtk {

// The tray icon with its menu: a StatusNotifierItem whose menu is a dbusmenu object.
class GtkTrayIcon final : public shell::TrayIcon {
 public:
  // Nothing when the session bus cannot be reached or the item cannot be put on it.
  static std::unique_ptr<GtkTrayIcon> create(const std::string& id, shell::IconImage icon,
                                             const shell::Menu& menu,
                                             std::function<void(const std::string& id)> on_item,
                                             StatusNotifierItem::ClickHandler on_click,
                                             std::string& error);

  GtkTrayIcon(std::unique_ptr<DbusMenu> menu, std::unique_ptr<StatusNotifierItem> item)
      : menu_(std::move(menu)), item_(std::move(item)) {}

  void set_icon(shell::IconImage icon) override { item_->set_icon(std::move(icon)); }

 private:
  std::unique_ptr<DbusMenu> menu_;
  std::unique_ptr<StatusNotifierItem> item_;
};

}  // namespace lumera::gtk
