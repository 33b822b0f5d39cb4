#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/badged_icon.hpp"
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

  GtkTrayIcon(std::unique_ptr<DbusMenu> menu, std::unique_ptr<StatusNotifierItem> item,
              shell::IconImage icon)
      : menu_(std::move(menu)), item_(std::move(item)), icon_(std::move(icon)) {}

  void set_icon(shell::IconImage icon) override {
    icon_ = std::move(icon);
    item_->set_icon(badged_icon(icon_, badge_));
  }

  // Draws the unread count's badge text over the icon; an empty text takes the badge away.
  void show_badge(std::string text) {
    if (text == badge_) return;
    badge_ = std::move(text);
    item_->set_icon(badged_icon(icon_, badge_));
  }

 private:
  std::unique_ptr<DbusMenu> menu_;
  std::unique_ptr<StatusNotifierItem> item_;
  shell::IconImage icon_;
  std::string badge_;
};

}  // namespace lumera::gtk
