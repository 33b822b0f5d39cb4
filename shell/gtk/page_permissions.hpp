#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/window.hpp"

namespace lumera::gtk {

// What a WebKit permission request asks for.
shell::SitePermission classify_permission_request(WebKitPermissionRequest* request);

// Hands the web view's permission requests and permission queries, and the notification
// permissions a new web process of `context` starts with, to the window's callbacks. Requests
// wait for their answer without blocking; one that is never answered is refused.
std::vector<SignalConnection> connect_page_permissions(WebKitWebView* view,
                                                       WebKitWebContext* context,
                                                       const shell::WindowOptions& options);

}  // namespace lumera::gtk
