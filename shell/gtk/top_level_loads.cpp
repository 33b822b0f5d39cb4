#include "shell/gtk/top_level_loads.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shell/gtk/main_loop_task.hpp"
#include "shell/gtk/web_process_messages.hpp"
#include "shell/offline_page.hpp"

namespace lumera::gtk {
namespace {

// The first try comes soon, for a short outage; then the waits double up to a limit, so that
// a site down for hours costs a request every few minutes at most. The network monitor does
// not see a site that is down or a name server that fails while the network itself is up,
// hence the timer; it does see a laptop coming back online, hence the monitor.
constexpr std::chrono::milliseconds kFirstRetryDelay{2000};
constexpr std::chrono::milliseconds kLongestRetryDelay{120000};

bool is_web_address(std::string_view address) {
  return address.starts_with("http:") || address.starts_with("https:");
}

// The load was refused by the policy or replaced by another: no failure to show.
bool is_decided_elsewhere(const GError* error) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

// The load failed on its way through the network, as opposed to what WebKit decided about an
// answer that did arrive (a type it cannot show, a download).
bool is_network_failure(const GError* error) {
  return error->domain != WEBKIT_POLICY_ERROR && error->domain != WEBKIT_PLUGIN_ERROR &&
         error->domain != WEBKIT_DOWNLOAD_ERROR;
}

shell::OfflineReason reason_for(const GError* error, bool tls_failed) {
  if (tls_failed || error->domain == G_TLS_ERROR) return shell::OfflineReason::NoSecureConnection;
  if (error->domain == G_RESOLVER_ERROR || error->domain == G_IO_ERROR ||
      error->domain == WEBKIT_NETWORK_ERROR) {
    return shell::OfflineReason::NoConnection;
  }
  return shell::OfflineReason::NoAnswer;
}

}  // namespace

TopLevelLoads::TopLevelLoads(WebKitWebView* view, shell::NavigationCallback navigation_callback)
    : view_(view),
      navigation_callback_(std::move(navigation_callback)),
      retry_delay_(kFirstRetryDelay) {
  connections_.push_back(
      Signal<gboolean(WebKitWebView*, WebKitLoadEvent, gchar*, GError*)>::connect(
          view_, "load-failed",
          [this](WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error) {
            return on_load_failed(address, error);
          }));
  // No certificate question is ever put to the user: the load fails, and the failure is
  // handled like any other.
  connections_.push_back(
      Signal<gboolean(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags)>::connect(
          view_, "load-failed-with-tls-errors",
          [this](WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags) -> gboolean {
            tls_failed_ = true;
            return FALSE;
          }));
  connections_.push_back(Signal<void(WebKitWebView*, WebKitLoadEvent)>::connect(
      view_, "load-changed",
      [this](WebKitWebView*, WebKitLoadEvent event) { on_load_changed(event); }));
  connections_.push_back(Signal<gboolean(WebKitWebView*, WebKitUserMessage*)>::connect(
      view_, "user-message-received",
      [this](WebKitWebView*, WebKitUserMessage* message) { return on_user_message(message); }));
  // The site signs in with its own forms; a challenge comes from a frame or a foreign host
  // and gets no login dialog: the load goes on without credentials and shows the answer's own
  // page, as a browser does once its dialog is dismissed. A proxy's challenge is the user's
  // own network asking, and keeps WebKit's dialog.
  connections_.push_back(Signal<gboolean(WebKitWebView*, WebKitAuthenticationRequest*)>::connect(
      view_, "authenticate", [](WebKitWebView*, WebKitAuthenticationRequest* request) -> gboolean {
        if (webkit_authentication_request_is_for_proxy(request)) return FALSE;
        webkit_authentication_request_authenticate(request, nullptr);
        return TRUE;
      }));
  connections_.push_back(Signal<void(GNetworkMonitor*, gboolean)>::connect(
      g_network_monitor_get_default(), "network-changed",
      [this](GNetworkMonitor*, gboolean available) { on_network_changed(available); }));
}

TopLevelLoads::~TopLevelLoads() {
  cancel_retry();
  connections_.clear();
}

gboolean TopLevelLoads::on_load_failed(const char* address, GError* error) {
  const bool tls_failed = std::exchange(tls_failed_, false);
  offline_page_pending_ = false;
  if (address == nullptr || is_decided_elsewhere(error) || !navigation_callback_) return TRUE;
  // The web process stopped this one and reported its address (on_user_message).
  if (std::string_view(address).starts_with(kStoppedRequestAddress)) return TRUE;
  // The policy has not seen an address that failed before its answer came: a foreign one is
  // handed off here, once.
  const std::string failed(address);
  if (navigation_callback_(failed) == shell::NavigationDecision::Refuse) return TRUE;
  if (is_web_address(failed) && is_network_failure(error)) {
    show_offline_page(failed, error, tls_failed);
  }
  return TRUE;
}

void TopLevelLoads::show_offline_page(const std::string& address, const GError* error,
                                      bool tls_failed) {
  const bool first_failure = unreachable_address_.empty();
  unreachable_address_ = address;
  offline_page_pending_ = true;
  const auto page = shell::offline_page_html(reason_for(error, tls_failed), address,
                                             error->message != nullptr ? error->message : "");
  // No base address: the page is about:blank, whose origin the bridge never admits.
  webkit_web_view_load_html(view_, page.c_str(), nullptr);
  if (first_failure) retry_delay_ = kFirstRetryDelay;
  schedule_retry(retry_delay_);
  retry_delay_ = std::min(retry_delay_ * 2, kLongestRetryDelay);
}

void TopLevelLoads::on_load_changed(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  showing_offline_page_ = std::exchange(offline_page_pending_, false);
  if (showing_offline_page_) return;
  // Another page arrived (the site again, or wherever the user went): stop trying.
  unreachable_address_.clear();
  cancel_retry();
}

gboolean TopLevelLoads::on_user_message(WebKitUserMessage* message) {
  if (std::string_view(webkit_user_message_get_name(message)) != kStoppedNavigationMessage) {
    return FALSE;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) ||
      !navigation_callback_) {
    return TRUE;
  }
  // The policy hands the address off. Should it allow one the web process stopped, loading it
  // again would only be stopped again, so nothing more happens.
  (void)navigation_callback_(g_variant_get_string(parameters, nullptr));
  return TRUE;
}

void TopLevelLoads::on_network_changed(gboolean available) {
  if (!available || unreachable_address_.empty()) return;
  retry_delay_ = kFirstRetryDelay;
  cancel_retry();
  retry();
}

void TopLevelLoads::schedule_retry(std::chrono::milliseconds delay) {
  cancel_retry();
  retry_source_ = run_on_main_loop_after(delay, [this] {
    retry_source_ = 0;
    retry();
  });
}

void TopLevelLoads::cancel_retry() {
  if (retry_source_ != 0) g_source_remove(std::exchange(retry_source_, 0));
}

void TopLevelLoads::retry() {
  if (unreachable_address_.empty()) return;
  webkit_web_view_load_uri(view_, unreachable_address_.c_str());
}

}  // namespace lumera::gtk
