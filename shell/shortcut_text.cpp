/*
 * Reads accelerator text such as "ctrl+shift+K" into a Shortcut and writes a Shortcut back out.
 * parse_shortcut treats each segment that ends in '+' as a modifier, compared in lower case, and
 * reads whatever is left as the key. text() rebuilds the usual form with the modifiers in a fixed
 * order.
 */
#include "shell/shortcut_text.hpp"

#include <algorithm>
#include <cctype>

namespace lumera::shell {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// A single letter or digit is upper-cased ("k" gives "K", and "f" alone gives "F"). "f" followed
// by one or two digits, not starting with 0, in the range 1 to 24 gives "F10" for "f10". Both
// "f25" and "f01" fail.
std::optional<std::string> read_key(std::string_view key) {
  const auto name = lower(key);
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); }) &&
      name[1] != '0') {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  return std::nullopt;
}

// The flag a modifier name sets, or nullptr for a name that is no modifier.
bool Shortcut::*modifier_flag(const std::string& name) {
  if (name == "ctrl" || name == "control") return &Shortcut::ctrl;
  if (name == "shift") return &Shortcut::shift;
  if (name == "alt") return &Shortcut::alt;
  if (name == "super" || name == "meta") return &Shortcut::super;
  return nullptr;
}

}  // namespace

std::string Shortcut::text() const {
  std::string written;
  if (ctrl) written += "Ctrl+";
  if (shift) written += "Shift+";
  if (alt) written += "Alt+";
  if (super) written += "Super+";
  return written + key;
}

std::optional<Shortcut> parse_shortcut(std::string_view text) {
  Shortcut shortcut;
  // Each pass removes the text up to and including the first '+': "ctrl+shift+k" yields ctrl, then
  // shift, then the key "k". "ctrl+" leaves an empty key and "ctrl++" an empty modifier, and both
  // fail.
  for (auto plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+')) {
    const auto flag = modifier_flag(lower(text.substr(0, plus)));
    // A modifier given twice, as in "ctrl+control+K", is refused.
    if (flag == nullptr || shortcut.*flag) return std::nullopt;
    shortcut.*flag = true;
    text.remove_prefix(plus + 1);
  }
  auto key = read_key(text);
  if (!key) return std::nullopt;
  shortcut.key = std::move(*key);
  return shortcut;
}

}  // namespace lumera::shell
