#include "shell/gtk/large_call_scheme.hpp"

#include <memory>
#include <string>

#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

void register_large_call_scheme(WebKitWebContext* context,
                                std::function<void(WebKitURISchemeRequest*)> route) {
  using Route = std::function<void(WebKitURISchemeRequest*)>;
  const std::string scheme(kLargeCallScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) { (*static_cast<Route*>(data))(request); },
      std::make_unique<Route>(std::move(route)).release(),
      [](gpointer data) { std::unique_ptr<Route> freed(static_cast<Route*>(data)); });
  // Secure, so that an https page may reach it without a mixed-content block, and open to
  // cross-origin requests, which a fetch from the page's origin is; the secret in every
  // request, not the origin, decides what runs.
  auto* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void refuse_large_call(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace lumera::gtk
