#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/menu.hpp"

namespace lumera::gtk {

// The program's icon in the desktop's tray, on the StatusNotifierItem protocol that current
// Linux desktops show: the item is an object on the session bus that the desktop's watcher
// (org.kde.StatusNotifierWatcher) is told about. The desktop asks the item for its icon and its
// menu (a com.canonical.dbusmenu object) and calls the item's methods on clicks.
//
// The item announces itself whenever a watcher is on the bus, so a tray that starts after the
// program still shows the icon. Without a watcher it just waits.
class StatusNotifierItem {
 public:
  // Clicks the desktop reports: Activate is the primary (left) click, SecondaryActivate the
  // middle click; ContextMenu comes from desktops that draw the menu themselves only when the
  // item has none.
  using ClickHandler = std::function<void(const shell::TrayEvent& event)>;

  StatusNotifierItem(GDBusConnection* connection, std::string id, shell::IconImage icon,
                     std::string menu_object_path, ClickHandler on_click);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // False when the item could not be put on the bus.
  bool exported() const { return registration_id_ != 0; }
  const std::string& bus_name() const { return bus_name_; }

  void set_icon(shell::IconImage icon);

 private:
  static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const char* sender, const char* path,
                                   const char* interface, const char* property, GError** error,
                                   gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const char* name, const char* owner,
                                  gpointer self);
  void register_with_watcher();
  GVariant* icon_pixmaps() const;

  GObjectPtr<GDBusConnection> connection_;
  std::string id_;
  shell::IconImage icon_;
  std::string menu_object_path_;
  ClickHandler on_click_;
  std::string bus_name_;
  guint registration_id_ = 0;
  guint name_owner_id_ = 0;
  guint watcher_watch_id_ = 0;
  GObjectPtr<GCancellable> cancellable_;
};

}  // namespace lumera::gtk
