#pragma once

#include <string_view>

#include "shell/menu.hpp"

namespace lumera::gtk {

// The icon with a small count drawn over its lower right corner, as docks and trays show unread
// items: white text on a red, round (or, for longer texts, pill-shaped) badge. An empty text
// gives the icon unchanged.
shell::IconImage badged_icon(const shell::IconImage& icon, std::string_view text);

}  // namespace lumera::gtk
