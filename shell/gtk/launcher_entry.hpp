#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/unread_count.hpp"

namespace lumera::gtk {

// Shows the unread count on launchers (docks, panels, task managers) through the common
// launcher-entry D-Bus interface (com.canonical.Unity.LauncherEntry): an Update signal on the
// session bus at each change, and a Query method for a launcher that starts later. Without a
// session bus it does nothing.
class LauncherEntry {
 public:
  // `desktop_file` is the name of the program's desktop entry, such as "org.example.App.desktop".
  explicit LauncherEntry(const std::string& desktop_file);
  ~LauncherEntry();
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;

  void show(shell::UnreadCount unread);

 private:
  GVariant* properties() const;
  void on_query(GDBusMethodInvocation* invocation) const;

  std::string app_uri_;
  std::string path_;
  GObjectPtr<GDBusConnection> bus_;
  guint registration_ = 0;
  shell::UnreadCount unread_;
};

}  // namespace lumera::gtk
