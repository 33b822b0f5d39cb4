/*
 * Builds the capability that exposes the command bridge's permissions. It is limited to the main
 * window and to https pages of the first-party domain and its subdomains, and it grants each
 * permission marked Allow.
 */
#include "app/bridge_capability.hpp"

#include <string>

#include "app/main_window_operations.hpp"
#include "app/site_constants.hpp"
#include "services/command_bridge.hpp"

namespace lumera::app {

shell::Capability bridge_capability() {
  using shell::PermissionEffect;
  shell::Capability capability;
  capability.windows = {std::string(kMainWindowLabel)};
  const std::string domain(kFirstPartyDomainSuffix);
  capability.origins = {{"https", "*." + domain}, {"https", domain}};
  capability.permissions = services::CommandBridge::permissions();
  // Only the Allow entries are granted, in the order the bridge lists them.
  for (const auto& permission : capability.permissions) {
    if (permission.effect == PermissionEffect::Allow)
      capability.granted.push_back(permission.identifier);
  }
  return capability;
}

}  // namespace lumera::app
