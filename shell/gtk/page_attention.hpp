#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/gtk/desktop_notifications.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/window.hpp"

namespace lumera::gtk {

// Hands the web view's notifications to `notifications` (when the window's filter lets them
// through; the others are closed in the page at once) and its title changes to the window's
// options.
std::vector<SignalConnection> connect_page_attention(WebKitWebView* view,
                                                     const shell::WindowOptions& options,
                                                     DesktopNotifications* notifications);

}  // namespace lumera::gtk
