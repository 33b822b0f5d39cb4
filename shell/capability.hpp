#pragma once

#include <string>
#include <vector>

namespace lumera::shell {

enum class PermissionEffect { Allow, Deny };

struct Permission {
  std::string identifier;  // such as "allow-get-settings"
  PermissionEffect effect = PermissionEffect::Allow;
  std::string command;
};

// An origin that may call commands: a scheme and a host, where a leading "*." on the host admits
// every subdomain of the rest (not the rest itself).
struct OriginPattern {
  std::string scheme;
  std::string host;
};

// Grants permissions to pages in the listed windows whose top-level origin matches a pattern.
struct Capability {
  std::vector<std::string> windows;
  std::vector<OriginPattern> origins;
  std::vector<std::string> granted;     // permission identifiers
  std::vector<Permission> permissions;  // every permission the program defines
};

}  // namespace lumera::shell
