// A stand-in for the desktop's notification service, run on the private session bus of an
// end-to-end test. It owns org.freedesktop.Notifications, answers as a notification service
// does, and records every call it gets, and every launcher-entry signal on the bus, as one JSON
// object per line. The test acts as the user through its standard input, one command a line:
//
//   click ID     the user clicks notification ID (ActionInvoked "default")
//   dismiss ID   the user dismisses it (NotificationClosed, reason 2)
//
//   lumera-desktop-stand-in RECORD_FILE
//
// It writes {"ready": true} once it owns the name, and ends when its standard input closes.

#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Object path and interface name for the exported service. emit uses both for every signal, and
// main also requests the interface name as the bus name.
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Interface description for the one object main registers. The arguments of a Notify call arrive
// as one eight-member tuple, which on_method reads by position.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// State shared by every callback. main passes its address as user data to the method handler, the
// signal subscription, the name callbacks and the input watch, so it must live until the loop
// ends.
struct StandIn {
  // Opened by main in append mode, so entries from earlier runs with the same file stay ahead of
  // this run's entries.
  std::ofstream record;
  GDBusConnection* bus = nullptr;
  GMainLoop* loop = nullptr;
  // Highest id handed out for a Notify with replaces_id 0. It starts at 0, so the first new
  // notification gets id 1.
  guint32 last_id = 0;

  // Each entry goes out as one compact JSON line. std::endl flushes it, so a test reading the
  // record sees the line while the process still runs.
  void write(const nlohmann::json& entry) { record << entry.dump() << std::endl; }
};

// A GVariant as JSON, for the values the program sends (strings, numbers, booleans, arrays,
// dictionaries); anything else as GVariant's own text.
nlohmann::json to_json(GVariant* value) {
  // A value boxed in a variant, such as each child of an array of variants, converts as the value
  // it holds. g_variant_get_variant returns a new reference, which is released here.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    auto json = to_json(inner);
    g_variant_unref(inner);
    return json;
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
    return g_variant_get_string(value, nullptr);
  // A gboolean is an int, so it is compared with 0 to give a JSON true or false.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return g_variant_get_boolean(value) != 0;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BYTE)) return g_variant_get_byte(value);
  // This must come before the generic container case. Otherwise a dictionary would become an array
  // of [key, value] pairs instead of a JSON object.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE("a{sv}"))) {
    auto object = nlohmann::json::object();
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    const gchar* key = nullptr;
    GVariant* member = nullptr;
    // "&s" borrows the key without copying, and "v" gives a new reference to the unwrapped value,
    // released after conversion. A repeated key keeps its later value.
    while (g_variant_iter_next(&iter, "{&sv}", &key, &member)) {
      object[key] = to_json(member);
      g_variant_unref(member);
    }
    return object;
  }
  // Arrays, tuples and dictionary entries become JSON arrays in order. The Notify parameter tuple
  // lands here, so arguments[k] is the k-th argument.
  if (g_variant_is_container(value)) {
    auto array = nlohmann::json::array();
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    while (GVariant* child = g_variant_iter_next_value(&iter)) {
      array.push_back(to_json(child));
      g_variant_unref(child);
    }
    return array;
  }
  // Any other type, such as a double or an object path, is kept as GVariant's printed text with
  // type annotations, stored as a JSON string.
  gchar* text = g_variant_print(value, TRUE);
  nlohmann::json json = std::string(text);
  g_free(text);
  return json;
}

// A null destination broadcasts the signal to every listener on the bus. A floating parameters
// value is consumed by the call.
void emit(StandIn& self, const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(self.bus, nullptr, kPath, kInterface, signal, parameters, nullptr);
}

// Serves each call on the registered interface. Each branch replies exactly once through the
// invocation.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& self = *static_cast<StandIn*>(data);
  const std::string name = method;
  if (name == "GetCapabilities") {
    // The "^as" format reads a null-terminated string array, hence the trailing nullptr.
    const gchar* capabilities[] = {"actions", "body", "body-markup", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    return;
  }
  if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "stand-in", "Lumera tests", "1", "1.2"));
    return;
  }
  // The reply is replaces_id when it is non-zero, otherwise a fresh id. For example, two new
  // notifications and then one replacing id 1 give ids 1, 2 and 1, and last_id stays 2.
  if (name == "Notify") {
    const auto arguments = to_json(parameters);
    // arguments is the whole parameter tuple as a JSON array, so index 1 is replaces_id.
    guint32 id = arguments[1].get<guint32>();
    if (id == 0) id = ++self.last_id;
    // Both the returned id and the received replaces_id are recorded, so a test can tell a new
    // notification from a replacement.
    self.write({{"call", "Notify"},
                {"id", id},
                {"app_name", arguments[0]},
                {"replaces_id", arguments[1]},
                {"app_icon", arguments[2]},
                {"summary", arguments[3]},
                {"body", arguments[4]},
                {"actions", arguments[5]},
                {"hints", arguments[6]},
                {"expire_timeout", arguments[7]}});
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    return;
  }
  if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    self.write({{"call", "CloseNotification"}, {"id", id}});
    // The empty reply is queued before the signal, so the caller's call completes before
    // NotificationClosed reaches it on the same connection.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A service tells every client that the notification went (reason 3: closed by a call).
    emit(self, "NotificationClosed", g_variant_new("(uu)", id, 3u));
    return;
  }
  // Any other method name gets the standard unknown-method error, with the name as its message.
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                             method);
}

// Records signals on the launcher-entry interface from any sender and path. The first two members
// of the parameter tuple are taken as the app URI and the properties.
void on_launcher_entry(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                       const gchar* signal, GVariant* parameters, gpointer data) {
  auto& self = *static_cast<StandIn*>(data);
  const auto arguments = to_json(parameters);
  // The member name gets a prefix, so a signal S is recorded as "LauncherEntry.S".
  self.write({{"signal", std::string("LauncherEntry.") + signal},
              {"sender", sender},
              {"path", path},
              {"app_uri", arguments[0]},
              {"properties", arguments[1]}});
}

// Reads a single line per wake-up. Returning G_SOURCE_CONTINUE keeps the watch for later lines.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& self = *static_cast<StandIn*>(data);
  gchar* line = nullptr;
  const auto status = g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);
  // End of input or a read error ends the main loop, and with it the process. Removing the source
  // stops wake-ups on the closed descriptor.
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(self.loop);
    return G_SOURCE_REMOVE;
  }
  // A read that yields no line, such as G_IO_STATUS_AGAIN, leaves the watch in place.
  if (line == nullptr) return G_SOURCE_CONTINUE;
  char command[16] = {};
  unsigned id = 0;
  // Only a word followed by an unsigned number acts. %15s keeps command terminated within its 16
  // bytes. For example, "click 4" emits ActionInvoked(4, "default").
  if (std::sscanf(line, "%15s %u", command, &id) == 2) {
    const std::string verb = command;
    if (verb == "click") emit(self, "ActionInvoked", g_variant_new("(us)", id, "default"));
    // A line with an unknown verb and a number emits nothing but is still recorded as done.
    if (verb == "dismiss") emit(self, "NotificationClosed", g_variant_new("(uu)", id, 2u));
    // Written after the emit call, so once a test sees this entry the signal has already been
    // queued.
    self.write({{"done", verb}, {"id", id}});
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

// Returns 2 on wrong arguments and 1 without a session bus. Otherwise it runs until standard input
// closes or the name is lost, then returns 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lumera-desktop-stand-in RECORD_FILE\n", stderr);
    return 2;
  }
  StandIn self;
  self.record.open(argv[1], std::ios::app);
  self.loop = g_main_loop_new(nullptr, FALSE);
  GError* error = nullptr;
  self.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (self.bus == nullptr) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  // Kept until after the loop, because the registered interface info belongs to this node.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Static, so the table outlives this statement. Only method calls are handled; there are no
  // property handlers.
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so it exists when clients first find
  // the name.
  g_dbus_connection_register_object(self.bus, kPath, node->interfaces[0], &vtable, &self, nullptr,
                                    nullptr);
  // Subscribed before the name is owned. Null sender, member and path match every launcher-entry
  // signal.
  g_dbus_connection_signal_subscribe(self.bus, nullptr, "com.canonical.Unity.LauncherEntry",
                                     nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_launcher_entry, &self, nullptr);
  // The acquired callback writes the ready line that tests wait for. The lost callback ends the
  // loop, for example when another process holds the name, since no replace flag is given.
  g_bus_own_name_on_connection(
      self.bus, kInterface, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer data) {
        static_cast<StandIn*>(data)->write({{"ready", true}});
      },
      [](GDBusConnection*, const gchar*, gpointer data) {
        std::fputs("could not own org.freedesktop.Notifications\n", stderr);
        g_main_loop_quit(static_cast<StandIn*>(data)->loop);
      },
      &self, nullptr);

  // Descriptor 0 is standard input, where the commands arrive.
  GIOChannel* input = g_io_channel_unix_new(0);
  // Hang-up and error are watched too, so a closed input wakes on_input, which reads EOF and
  // quits.
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, &self);
  g_main_loop_run(self.loop);
  g_io_channel_unref(input);
  g_dbus_node_info_unref(node);
  g_object_unref(self.bus);
  g_main_loop_unref(self.loop);
  return 0;
}
