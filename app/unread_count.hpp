#pragma once

#include <optional>
#include <string_view>

#include "shell/application.hpp"
#include "shell/unread_count.hpp"

namespace lumera::app {

// The unread count at the start of a page title, as the site writes it: "(3) Facebook",
// "(99+) Facebook". The number is decimal digits (also in the Arabic-Indic, Persian, Devanagari,
// Bengali, Thai and full-width digit sets), with an optional plus, in round brackets followed by
// a space or the end of the title. Anything else, including "(0)", is no count.
shell::UnreadCount unread_count_from_title(std::string_view title);

// Shows the count of each new page title, telling the shell only when the count changes.
class UnreadCountDisplay {
 public:
  void title_changed(shell::Application& app, std::string_view title);

 private:
  std::optional<shell::UnreadCount> shown_;
};

}  // namespace lumera::app
