/*
 * Shows WebKit page notifications through the org.freedesktop.Notifications service on the session
 * bus and keeps both sides in step. Each shown notification gets a local key in shown_ and is
 * matched to the server's id when Notify answers. Until then, a page close only marks the entry
 * withdrawn, and on_shown closes it once the id arrives. Server signals find entries by server id:
 * a click on the default action runs the caller's callback and tells WebKit, and a close forgets
 * the entry. Cancelling cancellable_ stops pending replies from touching the object.
 */
#include "shell/gtk/desktop_notifications.hpp"

#include <memory>
#include <string_view>
#include <utility>

namespace lumera::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action the service invokes when the notification itself is clicked.
constexpr const char* kDefaultAction = "default";
// NotificationClosed's reason when the user dismissed the notification.
constexpr std::uint32_t kDismissedByUser = 2;

// What an asynchronous call needs to find its way back, unless the object went first.
struct CallContext {
  DesktopNotifications* owner;
  std::uint64_t key;
};

}  // namespace

// Without a session bus the object stays inert: bus_ stays null, and show returns at once.
DesktopNotifications::DesktopNotifications(Sender sender)
    : sender_(std::move(sender)),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  GError* raw = nullptr;
  bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!bus_) {
    g_warning("desktop notifications are unavailable: %s", error ? error->message : "no bus");
    return;
  }
  // Subscribes to every signal of the service's interface at its path, and on_signal sorts them by
  // name. this is passed as user data with no destroy notify, and the destructor unsubscribes.
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_.get(), kService, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
         GVariant* parameters,
         gpointer self) { static_cast<DesktopNotifications*>(self)->on_signal(name, parameters); },
      this, nullptr);
  // Markup in the body is only sent to a service that reads it; others would show it as text.
  g_dbus_connection_call(
      bus_.get(), kService, kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer self) {
        GError* raw_error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
        GErrorPtr call_error(raw_error);
        if (reply == nullptr) return;  // cancelled, or no service (yet)
        GVariantIter* capabilities = nullptr;
        g_variant_get(reply, "(as)", &capabilities);
        const gchar* capability = nullptr;
        // Sets body_markup_ only when the service lists body-markup. Until this reply arrives,
        // bodies are sent unescaped.
        while (g_variant_iter_next(capabilities, "&s", &capability)) {
          if (std::string_view(capability) == "body-markup") {
            static_cast<DesktopNotifications*>(self)->body_markup_ = true;
          }
        }
        g_variant_iter_free(capabilities);
        g_variant_unref(reply);
      },
      this);
}

// Cancelling first makes pending calls finish with a cancellation, so their callbacks return
// without touching this object.
DesktopNotifications::~DesktopNotifications() {
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

// Entries are keyed by a local counter, because the server id is known only once Notify answers.
// The WebKit notification is retained so it stays valid for later clicks and closes.
void DesktopNotifications::show(WebKitNotification* notification, std::function<void()> clicked) {
  if (!bus_) return;
  const std::uint64_t key = next_key_++;
  Shown& entry = shown_[key];
  entry.page = GObjectPtr<WebKitNotification>::retain(notification);
  entry.clicked = std::move(clicked);
  entry.page_closed = Signal<void(WebKitNotification*)>::connect(
      notification, "closed", [this, key](WebKitNotification*) { on_page_closed(key); });

  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  // When the service reads markup, the body is escaped so it shows literally. Otherwise the raw
  // body is sent and escaped stays null.
  GCharPtr escaped(body_markup_ && body != nullptr ? g_markup_escape_text(body, -1) : nullptr);

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // Actions go to the service as a key followed by its label.
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "Open");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(sender_.desktop_entry.c_str()));

  auto context = std::make_unique<CallContext>(CallContext{this, key});
  // A replaces id of 0 asks for a new notification, and an expiry of -1 leaves the timeout to the
  // service.
  g_dbus_connection_call(
      bus_.get(), kService, kPath, kInterface, "Notify",
      g_variant_new("(susssasa{sv}i)", sender_.app_name.c_str(), 0u, sender_.icon_name.c_str(),
                    title != nullptr ? title : "",
                    escaped ? escaped.get() : (body != nullptr ? body : ""), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Taking ownership here frees the context on every path, including cancellation.
        std::unique_ptr<CallContext> call(static_cast<CallContext*>(data));
        GError* raw_error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
        GErrorPtr call_error(raw_error);
        // A cancellation means the destructor has run, so owner must not be used.
        if (g_error_matches(call_error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        // A failed call reports server id 0, which on_shown treats as not shown.
        std::uint32_t server_id = 0;
        if (reply != nullptr) {
          g_variant_get(reply, "(u)", &server_id);
          g_variant_unref(reply);
        } else {
          g_warning("a notification could not be shown: %s",
                    call_error ? call_error->message : "no answer");
        }
        call->owner->on_shown(call->key, server_id);
      },
      context.release());
}

// Handles the Notify reply. Server id 0 means nothing was shown. An entry the page already
// withdrew is closed at the server as soon as its id arrives. In both cases the entry is erased;
// otherwise the id is stored for later signals.
void DesktopNotifications::on_shown(std::uint64_t key, std::uint32_t server_id) {
  const auto found = shown_.find(key);
  if (found == shown_.end()) return;
  if (server_id == 0 || found->second.withdrawn) {
    if (server_id != 0) withdraw(server_id);
    shown_.erase(found);
    return;
  }
  found->second.server_id = server_id;
}

void DesktopNotifications::on_page_closed(std::uint64_t key) {
  const auto found = shown_.find(key);
  if (found == shown_.end()) return;
  // Before the server id is known, no close can be sent. The entry is marked withdrawn and its
  // handler disconnected, and on_shown finishes the job.
  if (found->second.server_id == 0) {
    found->second.withdrawn = true;
    found->second.page_closed.disconnect();
    return;
  }
  withdraw(found->second.server_id);
  // Erasing disconnects the handler that is running; GLib keeps its closure until it returns.
  shown_.erase(found);
}

// Searches the entries linearly for the id the service assigned.
std::map<std::uint64_t, DesktopNotifications::Shown>::iterator DesktopNotifications::find_server_id(
    std::uint32_t server_id) {
  for (auto it = shown_.begin(); it != shown_.end(); ++it) {
    if (it->second.server_id == server_id) return it;
  }
  return shown_.end();
}

void DesktopNotifications::on_signal(const char* name, GVariant* parameters) {
  const std::string_view signal(name);
  if (signal == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    std::uint32_t server_id = 0;
    const gchar* action = nullptr;
    g_variant_get(parameters, "(u&s)", &server_id, &action);
    const auto found = find_server_id(server_id);
    if (found == shown_.end() || std::string_view(action) != kDefaultAction) return;
    // The page reference is copied before clicked runs, so the WebKit notification stays alive
    // even if the callback leads to the entry being erased.
    const auto page = found->second.page;
    if (found->second.clicked) found->second.clicked();
    webkit_notification_clicked(page.get());
    return;
  }
  if (signal == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    std::uint32_t server_id = 0;
    std::uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &server_id, &reason);
    const auto found = find_server_id(server_id);
    if (found == shown_.end()) return;
    const auto page = found->second.page;
    // Forgotten first, so that the page's own closing does not withdraw it a second time.
    shown_.erase(found);
    // Only a dismissal by the user is passed on to the page as a close. Expiry and other reasons
    // just forget the entry.
    if (reason == kDismissedByUser) webkit_notification_close(page.get());
  }
}

// Sent without a reply type, cancellable or callback, so its outcome is ignored.
void DesktopNotifications::withdraw(std::uint32_t server_id) {
  g_dbus_connection_call(bus_.get(), kService, kPath, kInterface, "CloseNotification",
                         g_variant_new("(u)", server_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

}  // namespace lumera::gtk
