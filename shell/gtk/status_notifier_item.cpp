/*
 * Puts one tray item on the session bus. The constructor exports an object with the introspected
 * interface, takes a name unique to the process and instance, and watches for the desktop's
 * watcher, giving it that name each time it appears. The desktop reads properties through
 * on_get_property and sends clicks through on_method_call, which become TrayEvents for the
 * handler. set_icon swaps the image and signals NewIcon; the destructor cancels a pending
 * registration and releases watch, name and object.
 */
#include "shell/gtk/status_notifier_item.hpp"

#include <unistd.h>

#include <atomic>

namespace lumera::gtk {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
  // Parsed once and kept for the life of the process, as GDBus expects of interface data.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // The XML holds a single interface, so it is the first and only entry; a failed parse leaves
  // node null and every call returns null.
  return node != nullptr ? node->interfaces[0] : nullptr;
}

// A floating, empty array of (width, height, bytes) entries, for pixmaps the item does not have.
GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string id,
                                       shell::IconImage icon, std::string menu_object_path,
                                       ClickHandler on_click)
    : connection_(GObjectPtr<GDBusConnection>::retain(connection)),
      id_(std::move(id)),
      icon_(std::move(icon)),
      menu_object_path_(std::move(menu_object_path)),
      on_click_(std::move(on_click)),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  // Counted across all items of the process, so a second item in process 4242 is named
  // org.kde.StatusNotifierItem-4242-2; the count grows even when the item then fails to export.
  static std::atomic<int> instances{0};
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
              std::to_string(++instances);
  GDBusInterfaceInfo* info = interface_info();
  // Without a connection or interface data nothing is exported, owned or watched, and exported()
  // reports false.
  if (connection == nullptr || info == nullptr) return;

  // No set-property handler: every property is read-only. The item itself is the user data, so the
  // registration must end before it is destroyed.
  static const GDBusInterfaceVTable vtable = {&on_method_call, &on_get_property, nullptr, {}};
  GError* raw = nullptr;
  registration_id_ =
      g_dbus_connection_register_object(connection, kItemPath, info, &vtable, this, nullptr, &raw);
  GErrorPtr error(raw);
  if (registration_id_ == 0) {
    g_warning("the tray icon could not be put on the session bus: %s",
              error ? error->message : "unknown error");
    return;
  }
  // Owned with no callbacks, so losing or not getting the name goes unreported.
  name_owner_id_ =
      g_bus_own_name_on_connection(connection, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                   nullptr, nullptr, nullptr, nullptr);
  // The appeared callback runs when a watcher is already on the bus and again whenever one
  // returns, so each tray start gets the item.
  watcher_watch_id_ =
      g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     &on_watcher_appeared, nullptr, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  // Cancelling first makes a pending registration reply finish as cancelled, which its callback
  // passes over without a warning.
  g_cancellable_cancel(cancellable_.get());
  if (watcher_watch_id_ != 0) g_bus_unwatch_name(watcher_watch_id_);
  if (name_owner_id_ != 0) g_bus_unown_name(name_owner_id_);
  if (registration_id_ != 0) {
    g_dbus_connection_unregister_object(connection_.get(), registration_id_);
  }
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const char*, const char*,
                                             gpointer self) {
  static_cast<StatusNotifierItem*>(self)->register_with_watcher();
}

void StatusNotifierItem::register_with_watcher() {
  g_dbus_connection_call(
      connection_.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* raw = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
        GErrorPtr error(raw);
        if (reply != nullptr) {
          g_variant_unref(reply);
        } else if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
          g_warning("the tray did not take the icon: %s", error ? error->message : "");
        }
      },
      nullptr);
}

void StatusNotifierItem::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                                        const char* method, GVariant*,
                                        GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = method;
  // Answer first: the handler may take a while (showing a window) and the desktop waits.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  shell::TrayEvent event;
  if (name == "Activate") {
    event.button = shell::MouseButton::Left;
  } else if (name == "SecondaryActivate") {
    event.button = shell::MouseButton::Middle;
  } else if (name == "ContextMenu") {
    event.button = shell::MouseButton::Right;
  } else {
    return;
  }
  if (item->on_click_) item->on_click_(event);
}

GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const char*, const char*,
                                              const char*, const char* property, GError**,
                                              gpointer self) {
  const auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(item->id_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return item->icon_pixmaps();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), "", "");
  }
  // The desktop opens the menu on a right click and calls Activate on a left click.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // The path the menu object was given, so the desktop asks that object for the menu.
  if (name == "Menu") return g_variant_new_object_path(item->menu_object_path_.c_str());
  // Title, icon names and the movie: none, so the desktop shows the pixmap with no text.
  return g_variant_new_string("");
}

GVariant* StatusNotifierItem::icon_pixmaps() const {
  // Counted in size_t so a large icon's product does not overflow int; negative sizes are rejected
  // by the check below before the product matters.
  const auto pixels =
      static_cast<std::size_t>(icon_.width) * static_cast<std::size_t>(icon_.height);
  // Any size mismatch, such as a 16 by 16 icon with fewer than 1024 bytes, gives an empty list
  // rather than a broken pixmap.
  if (icon_.width <= 0 || icon_.height <= 0 || icon_.rgba.size() != pixels * 4) {
    return empty_pixmaps();
  }
  // The protocol's pixels are ARGB32 in network byte order: A, R, G, B.
  std::vector<std::uint8_t> argb(icon_.rgba.size());
  for (std::size_t i = 0; i < pixels; ++i) {
    // For one pixel with bytes R, G, B, A at offsets 0 to 3, alpha moves to the front: A, R, G, B.
    argb[i * 4] = icon_.rgba[i * 4 + 3];
    argb[i * 4 + 1] = icon_.rgba[i * 4];
    argb[i * 4 + 2] = icon_.rgba[i * 4 + 1];
    argb[i * 4 + 3] = icon_.rgba[i * 4 + 2];
  }
  // GLib copies the bytes, so argb may go out of scope once this returns.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(),
                                              sizeof(std::uint8_t));
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  g_variant_builder_add(&builder, "(ii@ay)", icon_.width, icon_.height, bytes);
  return g_variant_builder_end(&builder);
}

void StatusNotifierItem::set_icon(shell::IconImage icon) {
  icon_ = std::move(icon);
  // The image is kept even when the item is not on the bus, but no signal is sent then.
  if (registration_id_ == 0) return;
  // A null destination broadcasts the signal, and any tray listening then reads IconPixmap again.
  g_dbus_connection_emit_signal(connection_.get(), nullptr, kItemPath, kItemInterface, "NewIcon",
                                nullptr, nullptr);
}

}  // namespace lumera::gtk
