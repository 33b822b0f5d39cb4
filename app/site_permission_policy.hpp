#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/site_permission_store.hpp"
#include "shell/site_permission.hpp"

namespace lumera::app {

enum class PermissionVerdict { Allow, Deny, Ask };

// The origin ("https://www.facebook.com") that permissions are asked and remembered for: the
// origin of an https address on the site's own hosts or its messaging hosts at the default port.
// Every other address has none, and its requests are refused without asking.
std::optional<std::string> site_permission_origin(std::string_view address);

// The names a kind is remembered under in the answers file: one per kind the user is asked
// about, two for camera and microphone together. Empty for the kinds the user is never asked
// about, which are always refused.
std::vector<std::string_view> remembered_names(shell::SitePermission kind);

// Ends the sentence "<site> wants to ...", such as "use your camera"; empty for the kinds the
// user is never asked about.
std::string_view permission_wording(shell::SitePermission kind);

using RememberedLookup = std::function<std::optional<services::RememberedAnswer>(
    std::string_view origin, std::string_view name)>;

// Allow or Deny when the answer is known without the user; Ask when the user has not answered
// yet. A remembered Deny for either of camera and microphone refuses a request for both.
PermissionVerdict decide_site_permission(std::string_view page_url, shell::SitePermission kind,
                                         const RememberedLookup& remembered);

}  // namespace lumera::app
