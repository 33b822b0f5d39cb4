#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/window.hpp"

namespace lumera::gtk {

// Watches the loads of a web view's top-level page where the navigation policy alone cannot:
// a top-level request that the web process stopped before it was sent, a load that fails
// before any answer, an authentication challenge. Nothing WebKit would show of its own (an
// error page, a certificate or login prompt) ever appears: a foreign address goes to the
// policy, which hands it to the system's browser, and the window stays on its page; when the
// site itself cannot be reached, the program's own offline page takes the window's place and
// the site is loaded again by itself, on a timer that backs off and at once when the network
// comes back.
class TopLevelLoads {
 public:
  TopLevelLoads(WebKitWebView* view, shell::NavigationCallback navigation_callback);
  ~TopLevelLoads();
  TopLevelLoads(const TopLevelLoads&) = delete;
  TopLevelLoads& operator=(const TopLevelLoads&) = delete;

  // The program's offline page is the document on show. It is program content: the bridge
  // stays closed to it, also while a new try of the site is under way and the web view
  // already reports the site's address.
  bool showing_offline_page() const { return showing_offline_page_; }

 private:
  gboolean on_load_failed(const char* address, GError* error);
  void on_load_changed(WebKitLoadEvent event);
  gboolean on_user_message(WebKitUserMessage* message);
  void on_network_changed(gboolean available);
  void show_offline_page(const std::string& address, const GError* error, bool tls_failed);
  void schedule_retry(std::chrono::milliseconds delay);
  void cancel_retry();
  void retry();

  WebKitWebView* view_;
  shell::NavigationCallback navigation_callback_;
  std::vector<SignalConnection> connections_;

  // The site address the offline page stands in for; empty while the site is showing.
  std::string unreachable_address_;
  // Set between asking for the offline page and its arrival, to tell it from other pages.
  bool offline_page_pending_ = false;
  bool showing_offline_page_ = false;
  // The last load failed on its certificate.
  bool tls_failed_ = false;
  std::chrono::milliseconds retry_delay_;
  guint retry_source_ = 0;
};

}  // namespace lumera::gtk
