#pragma once

#include <array>
#include <string_view>

#include "web/version.hpp"

namespace lumera::app {

inline constexpr std::string_view kProductName = "Lumera";
inline constexpr std::string_view kIdentifier = "com.tavrik.lumera.desktop";

// The icon files of the package, in the order the package lists them.
inline constexpr std::array<std::string_view, 5> kIconFiles = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
    "icons/icon.ico"};

web::Version application_version();

}  // namespace lumera::app
