/*
 * Connects a web view's notification and title signals to the window's options and returns the
 * connections, so the caller decides how long they last. A notification reaches the desktop
 * notifier only when the window's filter accepts the page's address. Title changes are forwarded
 * only when a title callback is set.
 */
#include "shell/gtk/page_attention.hpp"

#include <string>

namespace lumera::gtk {

std::vector<SignalConnection> connect_page_attention(WebKitWebView* view,
                                                     const shell::WindowOptions& options,
                                                     DesktopNotifications* notifications) {
  std::vector<SignalConnection> connections;
  connections.push_back(Signal<gboolean(WebKitWebView*, WebKitNotification*)>::connect(
      view, "show-notification",
      [notifications, filter = options.notification_filter, clicked = options.notification_clicked](
          WebKitWebView* web_view, WebKitNotification* notification) -> gboolean {
        const char* page = webkit_web_view_get_uri(web_view);
        // A missing notifier or filter refuses every notification; returning TRUE marks the signal
        // handled, so WebKit shows nothing itself.
        if (notifications == nullptr || !filter || !filter(page != nullptr ? page : "")) {
          g_message("a notification of %s was not shown", page != nullptr ? page : "a page");
          webkit_notification_close(notification);
          return TRUE;
        }
        notifications->show(notification, clicked);
        return TRUE;
      }));
  if (options.page_title_changed) {
    connections.push_back(Signal<void(WebKitWebView*, GParamSpec*)>::connect(
        view, "notify::title",
        [changed = options.page_title_changed](WebKitWebView* web_view, GParamSpec*) {
          const char* title = webkit_web_view_get_title(web_view);
          // A view without a title yet passes an empty string.
          changed(title != nullptr ? title : "");
        }));
  }
  return connections;
}

}  // namespace lumera::gtk
