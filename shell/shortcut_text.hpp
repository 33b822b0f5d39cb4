#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumera::shell {

// A global shortcut read from its accelerator text, such as "f10" or "ctrl+shift+K".
struct Shortcut {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  // "F1" to "F24", an upper-case letter or a digit.
  std::string key;

  // The usual written form, modifiers in the order Ctrl, Shift, Alt, Super: "Ctrl+Shift+K".
  std::string text() const;

  bool operator==(const Shortcut&) const = default;
};

// Reads an accelerator text. Modifiers are Ctrl (or Control), Shift, Alt and Super (or Meta),
// each at most once and in any order; the key is a function key F1 to F24, a letter or a digit,
// in any letter case. Anything else is not a shortcut.
std::optional<Shortcut> parse_shortcut(std::string_view text);

}  // namespace lumera::shell
