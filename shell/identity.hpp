#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "web/version.hpp"

namespace lumera::shell {

// Who the program is to the system.
struct Identity {
  std::string product_name;
  std::string identifier;
  web::Version version;
  // 32 by 32 pixels, RGBA, rows top to bottom.
  std::span<const std::uint8_t> default_window_icon_rgba;
};

}  // namespace lumera::shell
