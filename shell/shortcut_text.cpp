#include "shell/shortcut_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace lumera::shell {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

std::optional<std::string> normalize_key(std::string_view key) {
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

}  // namespace

std::optional<std::string> normalize_shortcut(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kModifiers = {{
      {"ctrl", "Ctrl"},
      {"control", "Ctrl"},
      {"shift", "Shift"},
      {"alt", "Alt"},
      {"super", "Super"},
      {"meta", "Super"},
  }};

  std::string modifiers;
  while (true) {
    const auto plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const auto part = lower(text.substr(0, plus));
    const auto known =
        std::ranges::find_if(kModifiers, [&](const auto& m) { return m.first == part; });
    if (known == kModifiers.end()) return std::nullopt;
    modifiers += std::string(known->second) + "+";
    text.remove_prefix(plus + 1);
  }
  const auto key = normalize_key(text);
  if (!key) return std::nullopt;
  return modifiers + *key;
}

}  // namespace lumera::shell
