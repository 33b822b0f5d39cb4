/*
 * Builds the page's right-click menu and carries out its items. show_context_menu derives the menu
 * from the selected text and whether the target is editable, stores that text in ContextMenuState
 * and pops the menu up. A later menu event reaches run_context_menu_item with an item id. Copy
 * writes the stored text to the clipboard, while Paste, Cut, Select All and Reload each run a
 * short script in the window. Copy is offered only when a small UTF-8 reader finds a code point
 * outside the White_Space set.
 */
#include "services/native_context_menu.hpp"

#include <array>

#include "web/json_literal.hpp"

namespace lumera::services {
namespace {

// The code points with the Unicode White_Space property.
constexpr std::array<char32_t, 25> kWhiteSpace = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t code_point) {
  for (const char32_t space : kWhiteSpace) {
    if (space == code_point) return true;
  }
  return false;
}

// Reads one UTF-8 sequence at the front of `text` and removes it; nothing (and one byte
// removed) for a byte that starts no well-formed sequence.
std::optional<char32_t> next_code_point(std::string_view& text) {
  // Precondition: `text` is not empty, since front() is read unchecked; has_visible_text
  // guarantees this.
  const auto lead = static_cast<unsigned char>(text.front());
  // The lead byte's high bits give the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is
  // 3 and 11110xxx is 4. A stray continuation byte (10xxxxxx) or a byte from 0xF8 up yields 0.
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // Only the one bad byte is dropped, so the caller's loop resumes at the very next byte.
  if (length == 0 || length > text.size()) {
    text.remove_prefix(1);
    return std::nullopt;
  }
  // The mask keeps the lead's payload bits. For 0xC3 0xA9: length 2, 0x7F >> 2 = 0x1F, and 0xC3 &
  // 0x1F = 0x03. The loop then gives (0x03 << 6) | 0x29 = 0xE9.
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(text[i]);
    if ((continuation & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return std::nullopt;
    }
    code_point = (code_point << 6) | (continuation & 0x3F);
  }
  text.remove_prefix(length);
  return code_point;
}

constexpr std::string_view kCutScript = "document.execCommand('cut')";
constexpr std::string_view kSelectAllScript = "document.execCommand('selectAll')";
constexpr std::string_view kReloadScript = "window.location.reload()";

}  // namespace

// Empty text returns false.
bool has_visible_text(std::string_view utf8_text) {
  while (!utf8_text.empty()) {
    const auto code_point = next_code_point(utf8_text);
    // A malformed byte counts as visible, so any text holding one gets a Copy item.
    if (!code_point || !is_white_space(*code_point)) return true;
  }
  return false;
}

shell::Menu context_menu_for(const std::optional<std::string>& text, bool is_input) {
  shell::Menu menu;
  if (text && has_visible_text(*text)) {
    menu.items.push_back(shell::MenuItem::item(std::string(kCopyItem), "Copy"));
  }
  if (is_input) {
    menu.items.push_back(shell::MenuItem::item(std::string(kPasteItem), "Paste"));
    menu.items.push_back(shell::MenuItem::item(std::string(kCutItem), "Cut"));
  }
  menu.items.push_back(shell::MenuItem::item(std::string(kSelectAllItem), "Select All"));
  menu.items.push_back(shell::MenuItem::separator_line());
  menu.items.push_back(shell::MenuItem::item(std::string(kReloadItem), "Reload"));
  return menu;
}

void show_context_menu(ContextMenuState& state, shell::Window* window,
                       std::optional<std::string> text, bool is_input) {
  auto menu = context_menu_for(text, is_input);
  // The menu is built before `text` is moved into the state. The text is stored even without a
  // window, so a later Copy uses this right-click's text.
  state.set_text(std::move(text));
  if (window == nullptr) return;
  (void)window->popup_menu(menu);
}

void run_context_menu_item(shell::Application& app, const ContextMenuState& state,
                           shell::Window* window, std::string_view id) {
  // Copy needs only the stored text and the clipboard, so it runs before the window check below.
  if (id == kCopyItem) {
    state.with_text([&app](const std::optional<std::string>& text) {
      if (text) (void)app.write_clipboard_text(*text);
    });
    return;
  }
  if (window == nullptr) return;
  if (id == kPasteItem) {
    const auto clipboard = app.read_clipboard_text();
    // An empty or unreadable clipboard pastes nothing. Otherwise the text is embedded in the
    // insertText call as a JSON string literal.
    if (!clipboard) return;
    (void)window->evaluate_script("document.execCommand('insertText', false, " +
                                  web::json_string_literal(*clipboard) + ")");
  } else if (id == kCutItem) {
    (void)window->evaluate_script(kCutScript);
  } else if (id == kSelectAllItem) {
    (void)window->evaluate_script(kSelectAllScript);
  } else if (id == kReloadItem) {
    (void)window->evaluate_script(kReloadScript);
  }
}

}  // namespace lumera::services
