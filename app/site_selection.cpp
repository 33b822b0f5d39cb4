#include "app/site_selection.hpp"

namespace lumera::app {

SiteSelection select_site(bool desktop_layout) {
  if (desktop_layout) return {kDesktopStartAddress, kDesktopUserAgent};
  return {kMobileStartAddress, kMobileUserAgent};
}

}  // namespace lumera::app
