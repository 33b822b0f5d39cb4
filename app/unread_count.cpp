#include "app/unread_count.hpp"

#include <array>
#include <cstdint>

namespace lumera::app {
namespace {

// The zero of each digit set the site may write counts in; the other nine follow it.
constexpr std::array<char32_t, 7> kDigitZeros = {U'0',      U'\u0660', U'\u06F0', U'\u0966',
                                                 U'\u09E6', U'\u0E50', U'\uFF10'};

// Keeps counts well inside 32 bits; a longer number is no count the site would show.
constexpr std::size_t kMaxDigits = 9;

// Decodes one code point at `at` and moves past it; nullopt for bytes that are not a
// well-formed UTF-8 sequence of at most three bytes (every digit set above fits in three).
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t code = lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return code;
}

std::optional<std::uint32_t> digit_value(char32_t code) {
  for (const char32_t zero : kDigitZeros) {
    if (code >= zero && code <= zero + 9) return static_cast<std::uint32_t>(code - zero);
  }
  return std::nullopt;
}

}  // namespace

shell::UnreadCount unread_count_from_title(std::string_view title) {
  if (!title.starts_with('(')) return {};
  std::size_t at = 1;
  std::uint32_t count = 0;
  std::size_t digits = 0;
  while (at < title.size()) {
    std::size_t after = at;
    const auto code = next_code_point(title, after);
    const auto digit = code ? digit_value(*code) : std::nullopt;
    if (!digit) break;
    if (++digits > kMaxDigits) return {};
    count = count * 10 + *digit;
    at = after;
  }
  if (digits == 0) return {};
  const bool more = at < title.size() && title[at] == '+';
  if (more) ++at;
  if (at >= title.size() || title[at] != ')') return {};
  ++at;
  if (at < title.size() && title[at] != ' ') return {};
  if (count == 0) return {};
  return {count, more};
}

void UnreadCountDisplay::title_changed(shell::Application& app, std::string_view title) {
  const auto unread = unread_count_from_title(title);
  if (shown_ == unread) return;
  shown_ = unread;
  app.show_unread_count(unread);
}

}  // namespace lumera::app
