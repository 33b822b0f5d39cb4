#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

// Puts the pages' Web Notifications on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), and carries what happens to them back to
// the page: a click is passed on after `clicked` has run, a notification the user dismisses is
// closed in the page, and one the page closes is withdrawn from the desktop. Without a session
// bus or a notification service nothing shows and the page's notifications simply stay unseen.
class DesktopNotifications {
 public:
  struct Sender {
    std::string app_name;
    std::string icon_name;      // an icon of the desktop's icon theme
    std::string desktop_entry;  // the desktop entry's name without ".desktop"
  };

  explicit DesktopNotifications(Sender sender);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  void show(WebKitNotification* notification, std::function<void()> clicked);

 private:
  struct Shown {
    GObjectPtr<WebKitNotification> page;
    std::function<void()> clicked;
    SignalConnection page_closed;
    std::uint32_t server_id = 0;  // 0 until the service answers
    bool withdrawn = false;       // the page closed it before the service answered
  };

  void on_shown(std::uint64_t key, std::uint32_t server_id);
  void on_page_closed(std::uint64_t key);
  void on_signal(const char* name, GVariant* parameters);
  void withdraw(std::uint32_t server_id);
  std::map<std::uint64_t, Shown>::iterator find_server_id(std::uint32_t server_id);

  Sender sender_;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancellable_;
  guint subscription_ = 0;
  bool body_markup_ = false;
  std::uint64_t next_key_ = 1;
  std::map<std::uint64_t, Shown> shown_;
};

}  // namespace lumera::gtk
