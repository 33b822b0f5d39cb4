/*
 * Builds the one WebKit context from WebContextOptions. It sets up a website data manager rooted
 * at the data and cache folders, an optional custom proxy, the browser cache model and an SQLite
 * cookie store in the data folder. When a certificate file is given, it also allows that
 * certificate for each listed host. The returned GObjectPtr holds the context's reference.
 */
#include "shell/gtk/web_context.hpp"

namespace lumera::gtk {

GObjectPtr<WebKitWebContext> make_web_context(const WebContextOptions& options) {
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", options.data_folder.c_str(), "base-cache-directory",
      options.cache_folder.c_str(), nullptr));
  if (!options.proxy_url.empty()) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(options.proxy_url.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager.get(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  auto context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);

  // Signed-in sessions live in the cookie jar; keep it on disk so they survive a restart.
  std::error_code ignored;
  // Errors are ignored. If the folder cannot be made, the cookie storage below is still set to a
  // path inside it.
  std::filesystem::create_directories(options.data_folder, ignored);
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()),
      (options.data_folder / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  if (!options.trusted_certificate.empty()) {
    GError* raw = nullptr;
    auto certificate = GObjectPtr<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_file(options.trusted_certificate.c_str(), &raw));
    GErrorPtr error(raw);
    // A failed read leaves the certificate null and only logs a warning. No host gets the
    // certificate, and the context is still returned.
    if (certificate) {
      for (const auto& host : options.trusted_certificate_hosts) {
        webkit_web_context_allow_tls_certificate_for_host(context.get(), certificate.get(),
                                                          host.c_str());
      }
    } else {
      g_warning("the trusted certificate could not be read: %s", error ? error->message : "");
    }
  }
  return context;
}

}  // namespace lumera::gtk
