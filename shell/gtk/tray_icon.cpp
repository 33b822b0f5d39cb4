/*
 * Connects to the session bus, builds the dbusmenu object and the tray item on one menu path, and
 * returns them together, or null with error set.
 */
#include "shell/gtk/tray_icon.hpp"

namespace lumera::gtk {
namespace {

constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";

}  // namespace

std::unique_ptr<GtkTrayIcon> GtkTrayIcon::create(const std::string& id, shell::IconImage icon,
                                                 const shell::Menu& menu,
                                                 std::function<void(const std::string& id)> on_item,
                                                 StatusNotifierItem::ClickHandler on_click,
                                                 std::string& error) {
  GError* raw = nullptr;
  auto connection =
      GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr bus_error(raw);
  if (!connection) {
    error = std::string("no session bus: ") + (bus_error ? bus_error->message : "unknown error");
    return nullptr;
  }
  // The menu and the item share kMenuPath, which the item reports as its Menu property.
  auto dbus_menu = std::make_unique<DbusMenu>(kMenuPath, menu, std::move(on_item));
  // icon is copied here and kept unchanged below, so badges are drawn over the plain image.
  auto item = std::make_unique<StatusNotifierItem>(connection.get(), id, icon, kMenuPath,
                                                   std::move(on_click));
  // On failure the menu and item are destroyed as the function returns.
  if (!item->exported()) {
    error = "the tray icon could not be put on the session bus";
    return nullptr;
  }
  return std::make_unique<GtkTrayIcon>(std::move(dbus_menu), std::move(item), std::move(icon));
}

}  // namespace lumera::gtk
