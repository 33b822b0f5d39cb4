/*
 * Decides where the main window's navigations may go. Top-level, frame and new-window requests
 * each parse the address and share the same scheme and host tests. Refused web addresses outside
 * the site, and the site's outbound redirect path, pass through hand_off, which cleans them and
 * opens them with the system's default handler.
 */
#include "app/navigation_policy.hpp"

#include <array>

#include "app/site_constants.hpp"
#include "services/link_cleaning.hpp"
#include "web/domain.hpp"

namespace lumera::app {
namespace {

// This path is checked before the host test, so a redirect link on the site's own host is still
// handed off.
constexpr std::string_view kRedirectPath = "/l.php";
constexpr std::array<std::string_view, 3> kAppDeepLinkSchemes = {"fb", "intent", "android-app"};

bool is_web(const web::Url& url) { return url.scheme() == "http" || url.scheme() == "https"; }

bool is_app_deep_link(const web::Url& url) {
  for (const auto scheme : kAppDeepLinkSchemes) {
    if (url.scheme() == scheme) return true;
  }
  return false;
}

bool is_domain_or_subdomain(std::string_view host, std::string_view domain) {
  return host == domain || web::is_subdomain_of(host, domain);
}

}  // namespace

bool passes_first_party_host_test(std::string_view host) {
  return is_domain_or_subdomain(host, kFirstPartyDomainSuffix) ||
         is_domain_or_subdomain(host, kMessagingDomainSuffix);
}

shell::NavigationDecision NavigationPolicy::decide(const web::Url& target) const {
  if (target.path() == kRedirectPath) {
    hand_off(target);
    return shell::NavigationDecision::Refuse;
  }
  // These schemes are refused before the web test, so they neither load nor reach the system
  // browser.
  if (is_app_deep_link(target)) return shell::NavigationDecision::Refuse;
  if (is_web(target)) {
    if (target.host() && passes_first_party_host_test(*target.host())) {
      return shell::NavigationDecision::Allow;
    }
    hand_off(target);
    return shell::NavigationDecision::Refuse;
  }
  // Any scheme that is neither web nor a deep-link scheme loads in the window.
  return shell::NavigationDecision::Allow;
}

shell::NavigationDecision NavigationPolicy::decide(std::string_view target) const {
  const auto url = web::Url::parse(target);
  // The webview parses hosts its own way and may accept one that this parser does not (a
  // symbol or emoji host): whatever the parser rejects is not the site's.
  if (!url) return shell::NavigationDecision::Refuse;
  return decide(*url);
}

shell::NavigationDecision NavigationPolicy::decide_for_frame(std::string_view target) const {
  const auto url = web::Url::parse(target);
  if (url && is_app_deep_link(*url)) return shell::NavigationDecision::Refuse;
  return shell::NavigationDecision::Allow;
}

shell::NavigationDecision NavigationPolicy::decide_new_window(std::string_view target) const {
  const auto url = web::Url::parse(target);
  // Non-web requests are refused without a hand-off. Web ones take the top-level path, so a site
  // address returns Allow.
  if (!url || !is_web(*url)) return shell::NavigationDecision::Refuse;
  return decide(*url);
}

void NavigationPolicy::hand_off(const web::Url& target) const {
  // The cleaned text is parsed again and opened only if it is still http or https. A failed open
  // is ignored.
  const auto cleaned = services::clean_external_url(target.href());
  const auto url = web::Url::parse(cleaned);
  if (url && is_web(*url)) (void)app_.open_with_default_handler(cleaned);
}

}  // namespace lumera::app
