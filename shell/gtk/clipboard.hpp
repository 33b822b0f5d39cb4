#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/status.hpp"

namespace lumera::gtk {

// The desktop's clipboard (not the primary selection), plain text only.
shell::Status write_clipboard_text(std::string_view text);
// Waits for the owner's answer; nothing when the clipboard holds no text.
std::optional<std::string> read_clipboard_text();

}  // namespace lumera::gtk
