/*
 * Turns an unread count into badge text, capping the shown number at 99.
 */
#include "shell/unread_count.hpp"

namespace lumera::shell {
namespace {

constexpr std::uint32_t kLargestShownCount = 99;

}  // namespace

std::string badge_text(UnreadCount unread) {
  if (unread.count == 0) return {};
  // Above 99 the more flag doesn't matter, so 150 shows "99+".
  if (unread.count > kLargestShownCount) return std::to_string(kLargestShownCount) + "+";
  return std::to_string(unread.count) + (unread.more ? "+" : "");
}

}  // namespace lumera::shell
