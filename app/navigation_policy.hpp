#pragma once

#include <string_view>

#include "shell/application.hpp"
#include "shell/window.hpp"
#include "web/url.hpp"

namespace lumera::app {

// Keeps the main window on the site: pages outside it, and the site's outbound redirect links,
// go to the system browser instead, and links that try to open the phone app go nowhere.
class NavigationPolicy {
 public:
  explicit NavigationPolicy(shell::Application& app) : app_(app) {}

  // For a navigation of the window's top-level page. An address that does not parse is not
  // the site's: it is refused, and nothing is handed off since nothing could be cleaned.
  shell::NavigationDecision decide(const web::Url& target) const;
  shell::NavigationDecision decide(std::string_view target) const;

  // For a navigation inside a frame of the page (an ad, an embedded video). Frames never hand
  // anything to the system browser, or any frame could open browser tabs without a click as
  // often as it liked: links that try to open the phone app are refused, everything else is
  // left to the page.
  shell::NavigationDecision decide_for_frame(std::string_view target) const;

  // For a page's request to open a new window: nothing new opens. A site address loads in the
  // main window instead (Allow); anything else is handed off as a navigation would be, or dropped.
  shell::NavigationDecision decide_new_window(std::string_view target) const;

 private:
  void hand_off(const web::Url& target) const;

  shell::Application& app_;
};

// True for the site's own hosts and its messaging service's hosts.
bool passes_first_party_host_test(std::string_view host);

}  // namespace lumera::app
