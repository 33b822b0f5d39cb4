#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace lumera::services {

// The text captured at the last right-click in the page, kept for the native context menu.
class ContextMenuState {
 public:
  void set_text(std::optional<std::string> text);
  std::optional<std::string> text() const;
  // Hands the text to `use` while holding the lock, so that a Copy writes what the last
  // right-click captured even when another right-click comes in meanwhile.
  void with_text(const std::function<void(const std::optional<std::string>&)>& use) const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

}  // namespace lumera::services
