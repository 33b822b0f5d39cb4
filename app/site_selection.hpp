#pragma once

#include <string_view>

#include "app/site_constants.hpp"

namespace lumera::app {

inline constexpr std::string_view kMobileUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/16.6 Mobile/15E148 Safari/604.1";
inline constexpr std::string_view kDesktopUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

// Which variant of the site the window shows, and as which browser it presents itself.
struct SiteSelection {
  std::string_view start_address;
  std::string_view user_agent;
};

SiteSelection select_site(bool desktop_layout);

}  // namespace lumera::app
