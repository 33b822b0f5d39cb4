#pragma once

#include <cstdint>
#include <string>

namespace lumera::shell {

// The number of unread items the site shows; zero for none. `more` is set when the site shows
// the number with a plus ("99+"): there are more than `count`.
struct UnreadCount {
  std::uint32_t count = 0;
  bool more = false;

  bool operator==(const UnreadCount&) const = default;
};

// The text a small badge shows: empty for no count, the number up to 99, "99+" above it and
// the number with a plus when the site showed one.
std::string badge_text(UnreadCount unread);

}  // namespace lumera::shell
