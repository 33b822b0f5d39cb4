#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace lumera::services {

// The text captured at the last right-click in the page, kept for the native context menu.
class ContextMenuState {
 public:
  void set_text(std::optional<std::string> text);
  std::optional<std::string> text() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

}  // namespace lumera::services
