// The program's web process extension, loaded by WebKit into every web process of the
// program's web context. It stops the top-level document's request for a web address outside
// the window's own domains before it is sent, so that a foreign site never receives the
// request (with its cookies) nor gets the chance to answer with content, a certificate or an
// authentication challenge, and tells the web view, which hands the address to the system's
// browser. Requests of frames and of a page's resources pass untouched.

#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/web_process_messages.hpp"
#include "web/domain.hpp"

namespace {

// Set once, when WebKit loads the extension, and read on the web process's main thread only.
std::vector<std::string> own_domains;

bool is_own_host(std::string_view host) {
  for (const auto& domain : own_domains) {
    if (host == domain || lumera::web::is_subdomain_of(host, domain)) return true;
  }
  return false;
}

// The host of a web address, in the lower case WebKit serialises hosts in; nothing for other
// schemes and for text WebKit would not send.
std::optional<std::string> web_host(const char* address) {
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) return std::nullopt;
  std::optional<std::string> host;
  const std::string_view scheme = g_uri_get_scheme(uri);
  if ((scheme == "http" || scheme == "https") && g_uri_get_host(uri) != nullptr) {
    host = g_uri_get_host(uri);
  }
  g_uri_unref(uri);
  return host;
}

bool same_address(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::string_view(a) == b;
}

// WebKit names no frame here. The page's address follows the top-level document's load from
// its start (and through each redirect), so a request for that very address, or a redirect
// away from it, is the top-level document's own.
bool is_top_level_document(WebKitWebPage* page, WebKitURIRequest* request,
                           WebKitURIResponse* redirected_response) {
  const char* page_address = webkit_web_page_get_uri(page);
  if (redirected_response != nullptr) {
    return same_address(webkit_uri_response_get_uri(redirected_response), page_address);
  }
  return same_address(webkit_uri_request_get_uri(request), page_address);
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request,
                         WebKitURIResponse* redirected_response, gpointer) {
  const char* address = webkit_uri_request_get_uri(request);
  if (address == nullptr) return FALSE;
  const auto host = web_host(address);
  if (!host || is_own_host(*host)) return FALSE;
  if (!is_top_level_document(page, request, redirected_response)) return FALSE;
  webkit_web_page_send_message_to_view(
      page,
      webkit_user_message_new(lumera::gtk::kStoppedNavigationMessage,
                              g_variant_new_string(address)),
      nullptr, nullptr, nullptr);
  webkit_uri_request_set_uri(request, lumera::gtk::kStoppedRequestAddress);
  return FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  auto* variant = const_cast<GVariant*>(data);
  // Without its domains the extension has nothing to compare with and stays out of the way.
  if (variant == nullptr ||
      !g_variant_is_of_type(variant, G_VARIANT_TYPE(lumera::gtk::kOwnDomainsType))) {
    return;
  }
  gsize count = 0;
  const gchar** domains = g_variant_get_strv(variant, &count);
  for (gsize i = 0; i < count; ++i) own_domains.emplace_back(domains[i]);
  g_free(domains);
  if (own_domains.empty()) return;
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
