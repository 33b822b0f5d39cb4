// A stand-in for the desktop's tray host in the end-to-end tests: it takes the name
// org.kde.StatusNotifierWatcher on the session bus, accepts items as a real watcher does, and
// writes one line "registered <bus name> <object path>" on its standard output per item.
//
//   status-notifier-watcher        (runs until SIGTERM or SIGINT)

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>

namespace {

// Interface description parsed in on_bus. Its methods and properties are served by on_method and
// on_property.
constexpr const char* kInterface = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Each registered item as bus name and path joined, in arrival order with duplicates kept. main
// creates it with g_free as the element free function and releases it after the loop.
GPtrArray* items = nullptr;

// Only item registration does anything. Any other method, host registration included, gets an
// empty reply.
void on_method(GDBusConnection* connection, const char* sender, const char*, const char*,
               const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
               gpointer) {
  if (std::string(method) != "RegisterStatusNotifierItem") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  const char* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  // An item names either its bus name or its object path; a path means "on the sender".
  const bool is_path = service[0] == '/';
  const std::string bus_name = is_path ? sender : service;
  const std::string path = is_path ? service : "/StatusNotifierItem";
  // The stored and signalled form joins name and path with no separator, e.g. ":1.5/tray".
  g_ptr_array_add(items, g_strdup((bus_name + path).c_str()));
  // Flushed at once, so a test reading the pipe sees each registration while the watcher runs.
  std::printf("registered %s %s\n", bus_name.c_str(), path.c_str());
  std::fflush(stdout);
  g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher",
                                "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                g_variant_new("(s)", (bus_name + path).c_str()), nullptr);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// IsStatusNotifierHostRegistered always answers true and ProtocolVersion answers 0. Every other
// name gets the item list.
GVariant* on_property(GDBusConnection*, const char*, const char*, const char*, const char* property,
                      GError**, gpointer) {
  const std::string name = property;
  if (name == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (name == "ProtocolVersion") return g_variant_new_int32(0);
  // g_variant_new_strv copies the strings, so a value already returned is unaffected when the list
  // grows later.
  return g_variant_new_strv(reinterpret_cast<const char* const*>(items->pdata),
                            static_cast<gssize>(items->len));
}

// Runs once the connection exists, before the name is acquired, so the object is exported by the
// time the name is visible.
void on_bus(GDBusConnection* connection, const char*, gpointer) {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
  static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
  g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", node->interfaces[0],
                                    &vtable, nullptr, nullptr, &error);
  g_dbus_node_info_unref(node);
}

// The "watching as" line on standard output tells a test that the name is held.
void on_name(GDBusConnection*, const char* name, gpointer) {
  std::printf("watching as %s\n", name);
  std::fflush(stdout);
}

// Reached if the name cannot be taken or is lost. No replace flag is passed, so an existing
// watcher keeps the name and this one exits.
void on_name_lost(GDBusConnection*, const char*, gpointer loop) {
  std::fputs("the watcher name could not be taken\n", stderr);
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main() {
  // Created before the name is requested, since on_method appends to it.
  items = g_ptr_array_new_with_free_func(g_free);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const auto quit = [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  // The signals are delivered through the main loop, so the loop ends normally and the name and
  // item list are released below.
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);
  const guint owner =
      g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher",
                     G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, on_name_lost, loop, nullptr);
  g_main_loop_run(loop);
  g_bus_unown_name(owner);
  g_main_loop_unref(loop);
  g_ptr_array_unref(items);
  return 0;
}
