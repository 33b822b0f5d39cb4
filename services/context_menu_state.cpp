/*
 * Guards the right-click text with one mutex: set_text replaces it, text returns a copy, and
 * with_text runs its callback while the lock is held.
 */
#include "services/context_menu_state.hpp"

namespace lumera::services {

void ContextMenuState::set_text(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

std::optional<std::string> ContextMenuState::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void ContextMenuState::with_text(
    const std::function<void(const std::optional<std::string>&)>& use) const {
  std::lock_guard lock(mutex_);
  use(text_);
}

}  // namespace lumera::services
