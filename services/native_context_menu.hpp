#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/context_menu_state.hpp"
#include "shell/application.hpp"
#include "shell/menu.hpp"

namespace lumera::services {

// The ids of the native context menu's items; each acts on the main window whatever menu it
// comes from.
inline constexpr std::string_view kCopyItem = "ctx_copy";
inline constexpr std::string_view kPasteItem = "ctx_paste";
inline constexpr std::string_view kCutItem = "ctx_cut";
inline constexpr std::string_view kSelectAllItem = "ctx_select_all";
inline constexpr std::string_view kReloadItem = "ctx_reload";

// True when the text holds a character without the Unicode White_Space property.
bool has_visible_text(std::string_view utf8_text);

// The menu for a right-click: Copy when there is text to copy, Paste and Cut in an editable
// field, then always Select All, a separator and Reload.
shell::Menu context_menu_for(const std::optional<std::string>& text, bool is_input);

// Keeps the text for a later Copy and pops the menu up at the pointer on `window` (nothing
// shows without a window). Failures are ignored.
void show_context_menu(ContextMenuState& state, shell::Window* window,
                       std::optional<std::string> text, bool is_input);

// Carries out a context-menu item on `window`; ids of other menus do nothing.
void run_context_menu_item(shell::Application& app, const ContextMenuState& state,
                           shell::Window* window, std::string_view id);

}  // namespace lumera::services
