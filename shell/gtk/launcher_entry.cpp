/*
 * Publishes the program's unread count on the session bus for launchers. The constructor joins the
 * bus and registers an object answering Query. show stores the count and emits Update. Both read
 * the same stored count through properties(), so a launcher that starts late sees what the last
 * Update said.
 */
#include "shell/gtk/launcher_entry.hpp"

#include <cstdint>

namespace lumera::gtk {
namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

constexpr const char* kIntrospection = R"(
<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <method name="Query">
      <arg type="s" direction="out"/>
      <arg type="a{sv}" direction="out"/>
    </method>
    <signal name="Update">
      <arg type="s"/>
      <arg type="a{sv}"/>
    </signal>
  </interface>
</node>)";

}  // namespace

LauncherEntry::LauncherEntry(const std::string& desktop_file)
    : app_uri_("application://" + desktop_file),
      // The object path launchers have always seen for an application's entry.
      path_("/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(app_uri_.c_str()))) {
  GError* raw = nullptr;
  // A failed connection leaves bus_ empty, and the entry then only keeps the count.
  bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!bus_) {
    g_warning("the launcher count is unavailable: %s", error ? error->message : "no bus");
    return;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Static because GDBus keeps this pointer for as long as the object is registered; every method
  // call on the path goes to on_query, the interface's only method.
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
         GDBusMethodInvocation* invocation,
         gpointer self) { static_cast<LauncherEntry*>(self)->on_query(invocation); },
      nullptr,
      nullptr,
      {}};
  GError* raw_register = nullptr;
  // `this` is the user data of each call, so the entry must outlive the registration, which the
  // destructor ends; 0 means it failed.
  registration_ = g_dbus_connection_register_object(bus_.get(), path_.c_str(), node->interfaces[0],
                                                    &vtable, this, nullptr, &raw_register);
  GErrorPtr register_error(raw_register);
  if (registration_ == 0) {
    g_warning("the launcher entry could not be published: %s",
              register_error ? register_error->message : "");
  }
  g_dbus_node_info_unref(node);
}

LauncherEntry::~LauncherEntry() {
  if (bus_ && registration_ != 0) g_dbus_connection_unregister_object(bus_.get(), registration_);
}

GVariant* LauncherEntry::properties() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  // A count of 0 sets count-visible to false, so launchers hide the badge.
  g_variant_builder_add(&builder, "{sv}", "count",
                        g_variant_new_int64(static_cast<std::int64_t>(unread_.count)));
  g_variant_builder_add(&builder, "{sv}", "count-visible",
                        g_variant_new_boolean(unread_.count > 0 ? TRUE : FALSE));
  return g_variant_builder_end(&builder);
}

void LauncherEntry::on_query(GDBusMethodInvocation* invocation) const {
  // The @ format takes the floating dictionary from properties(), so nothing is left to free.
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(s@a{sv})", app_uri_.c_str(), properties()));
}

void LauncherEntry::show(shell::UnreadCount unread) {
  unread_ = unread;
  if (!bus_) return;
  // A null destination broadcasts the signal to every listener on the session bus.
  g_dbus_connection_emit_signal(bus_.get(), nullptr, path_.c_str(), kInterface, "Update",
                                g_variant_new("(s@a{sv})", app_uri_.c_str(), properties()),
                                nullptr);
}

}  // namespace lumera::gtk
