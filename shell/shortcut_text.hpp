#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumera::shell {

// Reads an accelerator text such as "f10" or "ctrl+shift+K" and writes it in the usual form,
// "F10" or "Ctrl+Shift+K". Modifiers are Ctrl, Shift, Alt and Super; the key is a function key
// F1 to F24, a letter or a digit, in any letter case. Anything else is not a shortcut.
std::optional<std::string> normalize_shortcut(std::string_view text);

}  // namespace lumera::shell
