#pragma once

#include <string_view>

namespace lumera::web {

// True when `host` ends with a dot followed by `domain`.
// Both are compared as given, so callers pass hosts in the lower case that parsing gives them.
inline bool is_subdomain_of(std::string_view host, std::string_view domain) {
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace lumera::web
