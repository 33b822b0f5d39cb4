/*
 * Holds the product's display name, the identifier that names its folder under the roaming folder,
 * and its version.
 */
#pragma once

#include <string_view>

#include "web/version.hpp"

namespace lumera::app {

inline constexpr std::string_view kProductName = "Lumera";
inline constexpr std::string_view kIdentifier = "com.tavrik.lumera.desktop";

web::Version application_version();

}  // namespace lumera::app
