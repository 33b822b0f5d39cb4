#pragma once

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/menu.hpp"

namespace lumera::gtk {

// A flat menu exported on the session bus as a com.canonical.dbusmenu object, the form in
// which a tray icon hands its menu to the desktop. The desktop draws the menu and reports the
// chosen item back over the bus.
class DbusMenu {
 public:
  DbusMenu(std::string object_path, const shell::Menu& menu,
           std::function<void(const std::string& id)> on_activated);
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  const std::string& object_path() const { return object_path_; }

 private:
  std::string object_path_;
  std::function<void(const std::string& id)> on_activated_;
  GObjectPtr<DbusmenuServer> server_;
  GObjectPtr<DbusmenuMenuitem> root_;
  std::vector<SignalConnection> activations_;
};

}  // namespace lumera::gtk
