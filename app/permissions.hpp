#pragma once

#include "shell/permissions.hpp"

namespace lumera::app {

inline constexpr std::string_view kFirstPartyDomainSuffix = "facebook.com";
inline constexpr std::string_view kMessagingDomainSuffix = "messenger.com";

// The permissions the program defines and the one capability that grants them to the site's
// https pages in the main window.
shell::Capability bridge_capability();

}  // namespace lumera::app
