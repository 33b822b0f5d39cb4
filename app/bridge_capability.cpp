#include "app/bridge_capability.hpp"

#include <string>

#include "app/main_window_operations.hpp"
#include "app/site_constants.hpp"

namespace lumera::app {

shell::Capability bridge_capability() {
  using shell::PermissionEffect;
  shell::Capability capability;
  capability.windows = {std::string(kMainWindowLabel)};
  const std::string domain(kFirstPartyDomainSuffix);
  capability.origins = {{"https", "*." + domain}, {"https", domain}};
  capability.permissions = {
      {"allow-copy-to-clipboard", PermissionEffect::Allow, "copy_to_clipboard"},
      {"allow-download-base64", PermissionEffect::Allow, "download_base64"},
      {"allow-get-settings", PermissionEffect::Allow, "get_settings"},
      {"allow-open-devtools", PermissionEffect::Allow, "open_devtools"},
      {"allow-open-url", PermissionEffect::Allow, "open_url"},
      {"allow-save-settings", PermissionEffect::Allow, "save_settings"},
      {"allow-set-resizable", PermissionEffect::Allow, "set_resizable"},
      {"allow-show-context-menu", PermissionEffect::Allow, "show_context_menu"},
      // Defined for capabilities to use; none grants them.
      {"deny-get-settings", PermissionEffect::Deny, "get_settings"},
      {"deny-save-settings", PermissionEffect::Deny, "save_settings"},
  };
  for (const auto& permission : capability.permissions) {
    if (permission.effect == PermissionEffect::Allow)
      capability.granted.push_back(permission.identifier);
  }
  return capability;
}

}  // namespace lumera::app
