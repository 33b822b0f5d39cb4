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

  // For a navigation of the window's top-level page.
  shell::NavigationDecision decide(const web::Url& target) const;
  shell::NavigationDecision decide(std::string_view target) const;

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
